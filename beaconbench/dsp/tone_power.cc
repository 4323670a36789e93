// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/dsp/tone_power.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace beaconbench {

// Correlates real samples with a phasor turning at minus the tone's frequency; the squared
// magnitude of that sum is the power. TonePower does this directly for one stretch,
// SteppedTonePower keeps running sums so that a stretch of whole steps costs one subtraction, and
// ToneBank tabulates phasors for several tones to reuse from any start. Samples outside the signal
// add nothing. Phase counts from sample 0 in SteppedTonePower, but from the stretch's start in
// ToneBank.
double TonePower(std::span<const float> samples, double sample_rate,
                 double start_s, double length_s, double hz) {
  const long first = std::lround(start_s * sample_rate);
  const long end = first + std::lround(length_s * sample_rate);
  const long from = std::max(0L, first);
  const long to = std::min(static_cast<long>(samples.size()), end);
  if (from >= to) return 0;
  const double step = -2 * std::numbers::pi * hz / sample_rate;
  // One rotation, in double precision: over the longest span its error
  // stays far below any recording's noise.
  const double turn_re = std::cos(step), turn_im = std::sin(step);
  double re = std::cos(step * (from - first));
  double im = std::sin(step * (from - first));
  double total_re = 0, total_im = 0;
  for (long n = from; n < to; ++n) {
    total_re += samples[n] * re;
    total_im += samples[n] * im;
    // The new real part waits in r because the next line still needs the old re.
    const double r = re * turn_re - im * turn_im;
    im = re * turn_im + im * turn_re;
    re = r;
  }
  return total_re * total_re + total_im * total_im;
}

SteppedTonePower::SteppedTonePower(std::span<const float> samples,
                                   double sample_rate, double hz, int step) {
  const double turn = -2 * std::numbers::pi * hz / sample_rate;
  // In real arithmetic: std::complex's product checks for infinities.
  const double c = std::cos(turn), d = std::sin(turn);
  double sum_re = 0, sum_im = 0, re = 1, im = 0;
  // The leading zero makes sums_[k] the sum over the first k steps, so a stretch from step 0 needs
  // no special case.
  sums_.push_back(0);
  // Only whole steps enter: 100 samples in steps of 24 give 4 steps, and the last 4 samples are
  // dropped. A step must be positive for the loop to advance.
  for (std::size_t start = 0; start + step <= samples.size(); start += step) {
    for (int n = 0; n < step; ++n) {
      const double x = samples[start + n];
      sum_re += x * re;
      sum_im += x * im;
      const double next_re = re * c - im * d;
      im = re * d + im * c;
      re = next_re;
    }
    // Back to magnitude 1 each step, so that rounding does not grow.
    const double scale = 1 / std::sqrt(re * re + im * im);
    re *= scale;
    im *= scale;
    sums_.emplace_back(sum_re, sum_im);
  }
}

std::complex<double> SteppedTonePower::Sum(long from, long to) const {
  // from is clamped first because it is then the lower bound for to: with 500 steps, (300, 200)
  // becomes (300, 300) and the sum is zero.
  from = std::clamp(from, 0L, steps());
  to = std::clamp(to, from, steps());
  return sums_[to] - sums_[from];
}

ToneBank::ToneBank(std::span<const double> frequencies_hz, double sample_rate,
                   int length)
    : size_(static_cast<int>(frequencies_hz.size())),
      length_(length),
      cosine_(static_cast<std::size_t>(size_) * length),
      sine_(cosine_.size()) {
  // The phasor turns by one step a sample; in double precision it keeps
  // its length to 1e-13 over a stretch.
  for (int f = 0; f < size_; ++f) {
    const std::complex<double> step = std::polar(
        1.0, -2 * std::numbers::pi * frequencies_hz[f] / sample_rate);
    std::complex<double> phasor = 1;
    for (int n = 0; n < length; ++n) {
      // Each tone owns a row of length consecutive entries, which Sum reads by the same layout.
      cosine_[f * length + n] = static_cast<float>(phasor.real());
      sine_[f * length + n] = static_cast<float>(phasor.imag());
      phasor *= step;
    }
  }
}

std::complex<double> ToneBank::Sum(std::span<const float> samples, long start,
                                   int tone) const {
  const long size = static_cast<long>(samples.size());
  // n counts from the stretch's start, not the signal's. With length 3000, a start of -1500 runs n
  // from 1500 to 2999, reading samples 0 to 1499 with the phasors they would have in a full
  // stretch. A start past the end makes last negative, and the sum stays zero.
  const long first = std::max(0L, -start);
  const long last = std::min<long>(length_, size - start);
  const float* x = samples.data();
  const float* c = cosine_.data() + static_cast<std::size_t>(tone) * length_;
  const float* s = sine_.data() + static_cast<std::size_t>(tone) * length_;
  float re = 0, im = 0;
#pragma omp simd reduction(+ : re, im)
  for (long n = first; n < last; ++n) {
    re += x[start + n] * c[n];
    im += x[start + n] * s[n];
  }
  return {re, im};
}

}  // namespace beaconbench
