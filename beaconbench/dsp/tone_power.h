// SPDX-License-Identifier: GPL-3.0-or-later
// The power of a tone at an exact frequency over a stretch of samples, as
// the square of a DFT's magnitude at that exact frequency:
//   P = | sum_n x(n) e^(-2 pi i hz n / rate) |^2
// over the samples n of the stretch, cut where they reach outside the
// samples (0 for none). A tone of amplitude A there for L samples gives
// (A L / 2)^2. The phase at the stretch's start does not change P.
#ifndef BEACONBENCH_DSP_TONE_POWER_H_
#define BEACONBENCH_DSP_TONE_POWER_H_

#include <complex>
#include <span>
#include <vector>

namespace beaconbench {

// P over the samples [round(start_s * rate), that + round(length_s *
// rate)): any stretch at any frequency.
double TonePower(std::span<const float> samples, double sample_rate,
                 double start_s, double length_s, double hz);

// TonePower over any stretch of whole steps of `step` samples, each in
// one subtraction: the samples turned down by the tone,
//   z(n) = x(n) e^(-2 pi i hz n / rate),
// are summed into S(k) = sum of z(n) over n < k step, so that the power
// over steps [from, to) is
//   P(from, to) = |S(to) - S(from)|^2,
// TonePower's P over the samples [from step, to step). For the many
// overlapping stretches of a keyed tone: its runs, its slots, its clock.
class SteppedTonePower {
 public:
  SteppedTonePower(std::span<const float> samples, double sample_rate,
                   double hz, int step);
  // The whole steps the samples hold.
  long steps() const { return static_cast<long>(sums_.size()) - 1; }
  // P(from, to), with from and to kept within [0, steps()].
  double Power(long from, long to) const { return std::norm(Sum(from, to)); }
  // S(to) - S(from), whose phase is the tone's against e^(2 pi i hz n /
  // rate) from the first sample: the same for each stretch of one
  // phase-continuous tone.
  std::complex<double> Sum(long from, long to) const;

 private:
  std::vector<std::complex<double>> sums_;
};

// P of each of a few frequencies over stretches of one length, from any
// sample: e^(-2 pi i hz n / rate) is tabled for the stretch's n once, so
// that every stretch reuses it, and the sums run in single precision.
class ToneBank {
 public:
  ToneBank(std::span<const double> frequencies_hz, double sample_rate,
           int length);

  // P of frequency `tone` over the samples [start, start + length).
  double Power(std::span<const float> samples, long start, int tone) const {
    return std::norm(Sum(samples, start, tone));
  }
  // The sum whose squared magnitude P is: its phase is the tone's against
  // e^(2 pi i hz n / rate) from the stretch's first sample.
  std::complex<double> Sum(std::span<const float> samples, long start,
                           int tone) const;

  int size() const { return size_; }
  int length() const { return length_; }

 private:
  int size_;
  int length_;
  std::vector<float> cosine_;
  std::vector<float> sine_;
};

}  // namespace beaconbench

#endif  // BEACONBENCH_DSP_TONE_POWER_H_
