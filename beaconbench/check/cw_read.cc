// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/check/cw_read.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "beaconbench/beacon/minute.h"
#include "beaconbench/beacon/morse.h"
#include "beaconbench/check/cw_keying.h"
#include "beaconbench/check/demodulate.h"
#include "beaconbench/dsp/noise_floor.h"
#include "beaconbench/dsp/peak.h"
#include "beaconbench/dsp/phase_line.h"
#include "beaconbench/dsp/power_map.h"
#include "beaconbench/dsp/ramp.h"
#include "beaconbench/dsp/tone_power.h"

namespace beaconbench {
namespace {

// Frames of 0.05 s every 0.02 s: a dot of 20 words per minute still spans
// several frames, and the bins of 10 Hz hold a tone well above the noise.
constexpr double kFrame_s = 0.050;
constexpr double kHop_s = 0.020;
// Without a plan the lines are looked for across a receiver's SSB
// passband.
constexpr double kLowHz = 200;
constexpr double kHighHz = 3000;
// A line stands over the noise where its bin's mean power is 20 % over
// the floor: the mean of noise alone over the minute's frames spreads by
// a few per cent.
constexpr double kLineLevel = 1.2;
// The carrier, key down and key up, and one to spare for an interferer.
constexpr std::size_t kMaxLines = 4;
// Lines closer than this are one tone's main lobe and splatter.
constexpr double kLinesApartHz = 100;
constexpr double kCarrierMin_s = 5.0;
// How long before the recording's end the carrier may stop: the minute's
// last half second is silent.
constexpr double kCarrierEndSlack_s = 2.0;
constexpr double kPlannedCarrierMin_s = 2.0;
// A carrier's second stands 2 dB (1.6 times) over the noise, and within
// 10 dB of the line's strongest second.
constexpr double kCarrierLevel = 1.6;
constexpr double kCarrierRange = 10;
// A carrier is steady: over 0.05 s it drops under a quarter of its mean
// in under a fifth of its time, where a CW tone drops in every gap.
constexpr double kDropLevel = 4;
constexpr long kDropShare = 5;
// The carrier's frequency from at most 4 s of its middle: enough for
// hundredths of a hertz, and short enough that its drift does not blur
// the peak.
constexpr double kCarrierMeasureMax_s = 4.0;
// The golden-section steps of PeakFrequency: its two bins narrowed to a
// thousandth of a hertz.
constexpr int kPeakSteps = 20;
// The carrier's start is known to its moving mean's second; the CW ends
// the minute's pause (0.5 s) before it.
constexpr double kCwEndAfterCarrierStart_s = 1.5;
constexpr int Frames(double seconds) {
  return static_cast<int>(seconds / kHop_s + 0.5);
}
// Half the frames of the moving averages: 1 s for the carrier, 0.05 s for
// the drops between a keyed tone's elements.
constexpr int kCarrierHalf = Frames(0.5);
constexpr int kKeyHalf = Frames(0.025);

// The mean of values[f - half .. f + half], cut at the ends.
std::vector<double> MovingMean(const std::vector<double>& values, int half) {
  const auto n = static_cast<long>(values.size());
  std::vector<double> prefix(values.size() + 1, 0.0);
  for (long i = 0; i < n; ++i) prefix[i + 1] = prefix[i] + values[i];
  std::vector<double> means(values.size());
  for (long i = 0; i < n; ++i) {
    const long a = std::max(0L, i - half), b = std::min(n, i + half + 1);
    means[i] = (prefix[b] - prefix[a]) / static_cast<double>(b - a);
  }
  return means;
}

// The longest run of frames where `on` holds: its first and last frame,
// last < first when there is none.
std::pair<long, long> LongestRun(const std::vector<bool>& on) {
  long first = 0, last = -1, start = -1;
  for (long f = 0; f < static_cast<long>(on.size()); ++f) {
    if (!on[f]) {
      start = -1;
      continue;
    }
    if (start < 0) start = f;
    if (f - start > last - first) {
      first = start;
      last = f;
    }
  }
  return {first, last};
}

// A line's power in a frame: its bin's or a neighbour's, whichever holds
// more, for a tone between two bins.
float LinePower(const PowerMap& map, int frame, int bin) {
  float p = map.At(frame, bin);
  if (bin > 0) p = std::max(p, map.At(frame, bin - 1));
  if (bin + 1 < map.bins) p = std::max(p, map.At(frame, bin + 1));
  return p;
}

// The frequency near `hz` where the samples from start_s for length_s
// hold the most power: the highest bin of a padded FFT over them, then a
// golden-section search inside its main lobe.
double PeakFrequency(std::span<const float> samples, double sample_rate,
                     double start_s, double length_s, double hz,
                     double half_width) {
  const long first = std::max(0L, std::lround(start_s * sample_rate));
  PowerMapLayout layout;
  layout.frame_samples = static_cast<int>(
      std::min<long>(std::lround(length_s * sample_rate),
                     static_cast<long>(samples.size()) - first));
  if (layout.frame_samples <= 0) return hz;
  layout.hop_samples = layout.frame_samples;
  layout.fft_size = 2 * layout.frame_samples;
  layout.low_hz = hz - half_width;
  layout.high_hz = hz + half_width;
  layout.floor = PowerMapFloor::kWholeMap;
  const PowerMap map = ComputePowerMap(
      samples.subspan(static_cast<std::size_t>(first),
                      static_cast<std::size_t>(layout.frame_samples)),
      sample_rate, layout);
  if (map.bins == 0) return hz;
  int top = 0;
  for (int b = 1; b < map.bins; ++b) {
    if (map.At(0, b) > map.At(0, top)) top = b;
  }
  const double from_s = static_cast<double>(first) / sample_rate;
  const double span_s = layout.frame_samples / sample_rate;
  return Maximize(
      map.FrequencyOf(top) - map.bin_hz, map.FrequencyOf(top) + map.bin_hz,
      [&](double f) {
        return TonePower(samples, sample_rate, from_s, span_s, f);
      },
      kPeakSteps);
}

// A line's frequency between the bins: the vertex of the Gaussian through
// its bin's and its neighbours' mean power over the noise's (a Hann
// window's main lobe is close to a Gaussian).
double LineFrequency(const std::vector<double>& mean, int bin,
                     const PowerMap& map) {
  if (bin == 0 || bin + 1 >= map.bins) return map.FrequencyOf(bin);
  const auto level = [&](int b) {
    return std::log(std::max(mean[b] - 1, 1e-3));
  };
  const double low = level(bin - 1), mid = level(bin), high = level(bin + 1);
  const double shift = ParabolicPeak(low, mid, high).value_or(0);
  return map.FrequencyOf(bin) + shift * map.bin_hz;
}

// A reading is clear when its keying's posterior probability is this
// or more.
constexpr double kClearPosterior = 0.99;
// Fewer runs than a dot, a gap and a dot are too little to tell keying
// from chance.
constexpr std::size_t kMinRuns = 3;
// The silent slots a whole keying leaves at each end of its slots.
constexpr int kSilentSlots = 2;
// The slots beside a whole keying that must be silent of it.
constexpr int kAdjacentSlots = 4;
constexpr double kAdjacentShare = 0.3;

// Samples a step of the tone powers holds: a fiftieth of a dot.
constexpr int kBlock = 24;
// The keying's stretch is where the two tones hold, over 0.5 s, clearly
// more than noise: noise alone holds 2 on average, 0.6 its spread over
// 0.5 s.
constexpr double kStretchHalf_s = 0.25;
constexpr double kStretchLevel = 4;
// The tones' SNR in a dot's filter that keying needs to be read at all.
constexpr double kMinDotSnr = 2;
// The dot clock is looked for from 20 words per minute to 8, and a little
// beyond, in quarters of a block; the few clocks of most contrast are
// read.
constexpr double kMaxWpm = 21;
constexpr double kMinWpm = 7.5;
constexpr double kClockStep = 0.5;
constexpr double kFineClockStep = 1.0 / 16;
constexpr double kFinePhaseStep = 0.5;
constexpr std::size_t kClockCandidates = 6;
constexpr double kClockApart = 0.03;
// The noise beside a tone: at the filter's null five bins above it,
// where the tone itself leaks nothing.
constexpr int kNoiseBinsAway = 5;
// The line's frequency is good to 1.5 Hz; three golden-section steps
// narrow those 3 Hz to 0.7 Hz, enough for the dot clock's search.
constexpr double kRefineReachHz = 1.5;
constexpr int kRefineSteps = 3;
// Drift under 3 Hz a minute moves the tones by under 0.4 Hz over the
// longest CW: left. The second estimate's filters are two dots long
// (offsets within 2.5 Hz, their noise an eighth of the first's); the first
// reaches 10 Hz, and from 15 Hz a minute it is taken out before the
// second, which it would otherwise overrun at the stretch's ends.
constexpr double kMinDriftHzPerS = 0.05;
constexpr double kMinCoarseDrift = 0.25;
constexpr long kFineDriftSpan = 2;
// Beyond 2 Hz a second (120 Hz a minute) the first estimate's offsets
// pass its 10 Hz at the ends of a 13 s keying, and what it gives is no
// longer the drift: 200 Hz a minute had read "DL0ABCEJO62QM" at -10 dB.
constexpr double kMaxDriftHzPerS = 2;
// One oscillator drifts both tones alike; their slopes are taken only
// where they agree this closely.
constexpr double kDriftAgreement = 0.15;
// The dash-long filters lie across key changes, which turn the phase of a
// tone whose shift is no whole number of cycles a unit and so move it by
// up to half a hertz; the runs read then give it within kRunReachHz, ten
// golden-section steps narrowing it to 0.012 Hz.
constexpr double kRunReachHz = 0.75;
constexpr int kRunSteps = 10;
// The runs give the tones to a tenth of a hertz or so (at 20 words per
// minute, their fewer and shorter runs up to 0.3 Hz off); the phase line
// is looked for within kPhaseReachHz of them.
constexpr double kPhaseReachHz = 0.4;
// A phase line over some 80 slots on is known to about 0.05 rad at the
// weakest SNR that reads: the runs' concentration is taken at most 100
// (errors of 0.1 rad), so that a beacon whose phase the keying keeps
// better is still scored as though it might stray that far.
constexpr double kMaxKappa = 100;

// A tone's frequency near `hz`, as the runs of the keying are summed
// coherently: the frequency within kRefineReachHz of it whose filters of
// `length` blocks, one after another, hold the most power in sum (a
// golden-section search of kRefineSteps).
double RefineTone(std::span<const float> samples, double sample_rate, double hz,
                  long length) {
  const auto power = [&](double f) {
    const SteppedTonePower filter(samples, sample_rate, f, kBlock);
    double sum = 0;
    for (long b = 0; b + length <= filter.steps(); b += length)
      sum += filter.Power(b, b + length);
    return sum;
  };
  return Maximize(hz - kRefineReachHz, hz + kRefineReachHz, power,
                  kRefineSteps);
}

// The noise a filter of `length` blocks passes near a tone: the noise
// floor of windows over the whole stretch, kNoiseBinsAway bins above it.
double NoiseNear(std::span<const float> samples, double sample_rate, double hz,
                 long length) {
  const double bin_hz = sample_rate / static_cast<double>(length * kBlock);
  std::vector<double> powers;
  const SteppedTonePower filter(samples, sample_rate,
                                hz + kNoiseBinsAway * bin_hz, kBlock);
  for (long b = 0; b + length <= filter.steps(); b += length) {
    powers.push_back(filter.Power(b, b + length));
  }
  return NoiseFloor(std::move(powers));
}

// The two tones of the keying, each with the noise its filters pass.
struct KeyTones {
  SteppedTonePower a, b;
  double noise_a = 0, noise_b = 0;
  // Each tone's power over blocks [from, to), in units of its noise.
  double A(long from, long to) const { return a.Power(from, to) / noise_a; }
  double B(long from, long to) const { return b.Power(from, to) / noise_b; }
  long length = 1;  // the blocks noise_a and noise_b are over
};

// Where the keying is: blocks [first, last] of the filters one dot long,
// and the tones' SNR in such a filter there.
struct KeyingStretch {
  long first = 0, last = -1;
  long half = 0;  // the moving mean's half, which widened the stretch
  double rho = 0;
};

// 2. The stretch: the longest run of blocks where both tones together,
// over kStretchHalf_s each side, clearly hold more than noise; nullopt
// where that is too short or too weak for keying.
std::optional<KeyingStretch> FindKeyingStretch(const KeyTones& tones,
                                               long length,
                                               double sample_rate) {
  const long positions = tones.a.steps() - length + 1;
  std::vector<double> both(static_cast<std::size_t>(positions));
  for (long m = 0; m < positions; ++m)
    both[m] = tones.A(m, m + length) + tones.B(m, m + length);
  KeyingStretch stretch;
  stretch.half = static_cast<int>(kStretchHalf_s * sample_rate / kBlock);
  const std::vector<double> wide =
      MovingMean(both, static_cast<int>(stretch.half));
  std::vector<bool> on(wide.size());
  for (std::size_t m = 0; m < on.size(); ++m) on[m] = wide[m] > kStretchLevel;
  std::tie(stretch.first, stretch.last) = LongestRun(on);
  const long half = stretch.half;
  if (stretch.last - stretch.first < 2 * half) return std::nullopt;
  // The tones' SNR in the filter: one of them is always on.
  double rho = 0;
  for (long m = stretch.first + half; m <= stretch.last - half; ++m)
    rho += both[m];
  stretch.rho =
      rho / static_cast<double>(stretch.last - 2 * half - stretch.first + 1) -
      2;
  if (stretch.rho < kMinDotSnr) return std::nullopt;
  return stretch;
}

// The keying's drift, in Hz a second: each tone's frequency offset over
// the first half of the stretch and over the last, from the turn of its
// DFT sums from one filter of `span` blocks to the next (the pulse-pair
// estimate: the offset is arg(sum of z(m + 1) z*(m)) / (2 pi span_s),
// the sum weighting each pair by its power, so that pairs where the tone
// is off add little), over the time between the two halves' centres of
// that weight (the stretch reaches beyond the keying), the two tones'
// slopes in mean. One oscillator drifts both alike: where their slopes
// differ by more than kDriftAgreement (an offset beyond the filters'
// reach, noise), nullopt.
std::optional<double> DriftOf(const KeyTones& tones,
                              const KeyingStretch& stretch, long span,
                              double block_s) {
  const long middle = (stretch.first + stretch.last) / 2;
  struct Offset {
    double hz = 0, at = 0;  // at: the weight's centre, in blocks
  };
  const auto offset = [&](const SteppedTonePower& tone, long from, long to) {
    std::complex<double> turn = 0;
    double weight = 0, at = 0;
    for (long m = from; m + 2 * span <= to; m += span) {
      const std::complex<double> pair =
          tone.Sum(m + span, m + 2 * span) * std::conj(tone.Sum(m, m + span));
      turn += pair;
      weight += std::abs(pair);
      at += std::abs(pair) * (m + span);
    }
    return Offset{std::arg(turn) / (2 * std::numbers::pi * span * block_s),
                  weight > 0 ? at / weight : (from + to) / 2.0};
  };
  std::array<double, 2> slopes{};
  for (int t = 0; t < 2; ++t) {
    const SteppedTonePower& tone = t == 0 ? tones.a : tones.b;
    const Offset early = offset(tone, stretch.first, middle);
    const Offset late = offset(tone, middle, stretch.last);
    slopes[t] = (late.hz - early.hz) /
                std::max((late.at - early.at) * block_s, span * block_s);
  }
  if (std::abs(slopes[0] - slopes[1]) > kDriftAgreement) return std::nullopt;
  return (slopes[0] + slopes[1]) / 2;
}

// 2. The samples with the keying's drift taken out about the stretch's
// middle (RemoveRamp), and tones' filters on them; empty where it drifts
// by less than kMinDriftHzPerS; nullopt where it drifts by more than
// kMaxDriftHzPerS, or the drift taken out leaves it drifting still (200
// Hz a minute had read "DL0ABCEJO62QM" at -13 dB, the word gap's end gone
// from its filter). A drifting tone leaves the long filters
// of the word gaps and the dashes: a beacon drifting 30 Hz a minute read
// as dots, "5H5SS5C JO6?55" at 10 dB, clear. The drift is estimated with
// filters half a dot long (offsets within 10 Hz); from kMinCoarseDrift,
// that is taken out first and the rest estimated again.
std::optional<std::vector<float>> SteadyKeying(std::span<const float> samples,
                                               double sample_rate,
                                               KeyTones& tones,
                                               const KeyingStretch& stretch,
                                               double hz_a, double hz_b) {
  const double block_s = kBlock / sample_rate;
  const double middle_s = (stretch.first + stretch.last) / 2.0 * block_s;
  const long length = tones.length;
  const auto retune = [&](std::span<const float> on) {
    tones.a = SteppedTonePower(on, sample_rate, hz_a, kBlock);
    tones.b = SteppedTonePower(on, sample_rate, hz_b, kBlock);
  };
  const double coarse =
      DriftOf(tones, stretch, length / 2, block_s).value_or(0);
  const bool far = std::abs(coarse) >= kMinCoarseDrift;
  if (far) {
    retune(RemoveRamp(AnalyticSignal(samples), sample_rate, coarse, middle_s));
  }
  const double drift =
      (far ? coarse : 0) +
      DriftOf(tones, stretch, kFineDriftSpan * length, block_s).value_or(0);
  // Steady enough: the caller measures the tones again on the samples.
  if (std::abs(drift) < kMinDriftHzPerS) return std::vector<float>{};
  if (std::abs(drift) > kMaxDriftHzPerS) return std::nullopt;
  std::vector<float> steady =
      RemoveRamp(AnalyticSignal(samples), sample_rate, drift, middle_s);
  retune(steady);
  // Steady now, or the drift was beyond the estimates' reach.
  const std::optional<double> rest =
      DriftOf(tones, stretch, kFineDriftSpan * length, block_s);
  if (!rest || std::abs(*rest) >= kMinDriftHzPerS) return std::nullopt;
  return steady;
}

// The dot clock: a unit in blocks, the block where a slot starts, and
// how clearly its slots tell the tones apart.
struct DotClock {
  double unit = 0, phase = 0;
  double contrast = 0;
};

// The phase of slots `unit` blocks long, in steps of a block, whose
// differences |a - b| over the stretch (each tone's power over its noise
// in the slot) are largest in sum: slots astride a key change give less.
// The contrast is that sum's excess over noise's (1 a slot) per block, so
// that clocks of different units compare.
DotClock PhaseOf(const KeyTones& tones, const KeyingStretch& stretch,
                 double unit, long length, double phase_step) {
  DotClock clock{unit, 0, -1e300};
  const long slot = std::lround(unit);
  for (double p = 0; p < unit; p += phase_step) {
    double sum = 0;
    int slots = 0;
    for (double t = stretch.first + p; t + slot <= stretch.last; t += unit) {
      const long m = std::lround(t);
      sum += std::abs(tones.A(m, m + slot) - tones.B(m, m + slot)) * length /
             static_cast<double>(slot);
      ++slots;
    }
    const double contrast = (sum - slots) / (slots * unit);
    if (slots > 0 && contrast > clock.contrast) {
      clock.phase = stretch.first + p;
      clock.contrast = contrast;
    }
  }
  return clock;
}

// 3. The clocks worth reading: over every unit from kMaxWpm to kMinWpm,
// the kClockCandidates of most contrast that are kClockApart apart (a
// unit's half or third fits the keying as well, so the reading decides).
std::vector<DotClock> CandidateClocks(const KeyTones& tones,
                                      const KeyingStretch& stretch,
                                      double blocks_per_s, long length) {
  std::vector<DotClock> all;
  for (double u = UnitSeconds(kMaxWpm) * blocks_per_s;
       u <= UnitSeconds(kMinWpm) * blocks_per_s; u += kClockStep) {
    all.push_back(PhaseOf(tones, stretch, u, length, 1));
  }
  std::sort(all.begin(), all.end(), [](const DotClock& x, const DotClock& y) {
    return x.contrast > y.contrast;
  });
  std::vector<DotClock> kept;
  for (const DotClock& c : all) {
    if (kept.size() == kClockCandidates) break;
    if (std::none_of(kept.begin(), kept.end(), [&](const DotClock& k) {
          return std::abs(k.unit - c.unit) < kClockApart * c.unit;
        })) {
      kept.push_back(c);
    }
  }
  return kept;
}

// The blocks where the slots start: all of the CW's samples, in step
// with the clock. In a weak signal the stretch holds only a part of the
// keying (where its tones happened to stand clearly over the noise).
std::vector<double> SlotStarts(const DotClock& clock, long blocks) {
  std::vector<double> starts;
  const double from =
      clock.phase - std::floor(clock.phase / clock.unit) * clock.unit;
  for (double t = from; t + std::lround(clock.unit) <= blocks;
       t += clock.unit) {
    starts.push_back(t);
  }
  return starts;
}

// A tone's phase over the slots, theta(k) = c + alpha k, where a
// phase-continuous oscillator keys it (FitPhaseLine), and how closely its
// runs keep to it: their phase errors' von Mises concentration, 0 where
// they keep no phase of it at all.
struct TonePhase {
  double c = 0, alpha = 0, kappa = 0;
};
using TonePhases = std::array<TonePhase, 2>;  // tone a's, tone b's

// The slots' log-likelihoods: a tone's in the n slots from k against
// noise, from its DFT sum y there over the noise's root (E|y|^2 = 1 for
// noise alone), where a tone of the slot's SNR rho has |y|^2 = n rho.
// With its phase theta unknown (Rician against exponential):
//   log I0(2 sqrt(n rho) |y|) - n rho;
// with theta known to a von Mises error of concentration kappa, the same
// averaged over that error:
//   log I0(|2 sqrt(n rho) y e^(-i theta) + kappa|) - log I0(kappa) - n rho,
// the first at kappa = 0, the coherent 2 sqrt(n rho) Re(y e^(-i theta))
// - n rho as kappa grows. The tones' noise is that of a filter of
// `length` blocks.
class SlotLikelihood {
 public:
  SlotLikelihood(const KeyTones& tones, const std::vector<double>& starts,
                 double unit, long length, const TonePhases& phases = {})
      : tones_(tones),
        starts_(starts),
        unit_(unit),
        length_(length),
        phases_(phases) {}
  // The tones' SNR in a slot: one of them is always on in the keying's
  // inner stretch, whose slots give it.
  void MeasureRho(const KeyingStretch& stretch) {
    double sum = 0;
    int count = 0;
    for (std::size_t k = 0; k < starts_.size(); ++k) {
      if (starts_[k] < stretch.first + stretch.half ||
          starts_[k] + unit_ > stretch.last - stretch.half) {
        continue;
      }
      sum += std::norm(Y(true, static_cast<int>(k), 1)) +
             std::norm(Y(false, static_cast<int>(k), 1));
      ++count;
    }
    rho_ = count > 0 ? std::max(sum / count - 2, 0.0) : 0;
  }
  double rho() const { return rho_; }
  double Present(bool tone_a, int k, int n) const {
    const TonePhase& phase = phases_[tone_a ? 0 : 1];
    const double amplitude = 2 * std::sqrt(n * rho_);
    const std::complex<double> y = Y(tone_a, k, n);
    if (phase.kappa == 0)
      return LogBesselI0(amplitude * std::abs(y)) - n * rho_;
    const double theta = phase.c + phase.alpha * (k + (n - 1) / 2.0);
    return LogBesselI0(std::abs(amplitude * y * std::polar(1.0, -theta) +
                                phase.kappa)) -
           LogBesselI0(phase.kappa) - n * rho_;
  }
  // The tone's DFT sum over the n slots from k, over the noise's root in
  // a filter that long.
  std::complex<double> Y(bool tone_a, int k, int n) const {
    const long from = std::lround(starts_[k]);
    const long to = std::lround(starts_[k] + n * unit_);
    if (to <= from) return 0;
    const SteppedTonePower& tone = tone_a ? tones_.a : tones_.b;
    const double noise = (tone_a ? tones_.noise_a : tones_.noise_b) *
                         static_cast<double>(to - from) / length_;
    return tone.Sum(from, to) / std::sqrt(noise);
  }

 private:
  const KeyTones& tones_;
  const std::vector<double>& starts_;
  double unit_;
  long length_;
  TonePhases phases_;
  double rho_ = 0;
};

// The runs' scores with tone a as key down, or b.
SlotScores ScoreSlots(const SlotLikelihood& likelihood, int slots,
                      bool a_down) {
  SlotScores scores;
  scores.slots = slots;
  const int downs[2] = {DotUnits, DashUnits};
  const int ups[3] = {ElementGapUnits, CharacterGapUnits, WordGapUnits};
  for (int i = 0; i < 2; ++i) {
    scores.down[i].resize(static_cast<std::size_t>(slots), -1e300);
    for (int k = 0; k + downs[i] <= slots; ++k)
      scores.down[i][k] = likelihood.Present(a_down, k, downs[i]);
  }
  for (int i = 0; i < 3; ++i) {
    scores.up[i].resize(static_cast<std::size_t>(slots), -1e300);
    for (int k = 0; k + ups[i] <= slots; ++k)
      scores.up[i][k] = likelihood.Present(!a_down, k, ups[i]);
  }
  return scores;
}

// A reading of the slots of one clock: the text of most likelihood with
// either tone as key down, and its posterior among both.
struct ClockReading {
  MorseText text;
  bool a_down = true;
  DotClock clock;
  std::vector<double> starts;
  double posterior = 0;
  double rho = 0;  // the tones' SNR in a slot
};

// 4. The most likely text of one clock's slots, with a as key down and
// with b, or with the one given; the posterior only for both.
ClockReading ReadClock(const KeyTones& tones, const KeyingStretch& stretch,
                       const DotClock& clock, long length,
                       std::optional<bool> a_down = std::nullopt,
                       const TonePhases& phases = {}) {
  ClockReading reading;
  reading.clock = clock;
  reading.starts = SlotStarts(clock, tones.a.steps());
  SlotLikelihood likelihood(tones, reading.starts, clock.unit, length, phases);
  likelihood.MeasureRho(stretch);
  reading.rho = likelihood.rho();
  if (likelihood.rho() <= 0) return reading;
  const int slots = static_cast<int>(reading.starts.size());
  if (a_down) {
    reading.a_down = *a_down;
    reading.text =
        MostLikelyText(ScoreSlots(likelihood, slots, *a_down), false);
    return reading;
  }
  const MorseText a = MostLikelyText(ScoreSlots(likelihood, slots, true));
  const MorseText b = MostLikelyText(ScoreSlots(likelihood, slots, false));
  reading.a_down = a.score >= b.score;
  reading.text = reading.a_down ? a : b;
  const double log_total = std::log(std::exp(a.log_total - reading.text.score) +
                                    std::exp(b.log_total - reading.text.score));
  reading.posterior = std::exp(-log_total);
  return reading;
}

// The likelier of two readings of one clock, one with each tone as key
// down.
ClockReading ReadEitherWay(const KeyTones& tones, const KeyingStretch& stretch,
                           const DotClock& clock, long length) {
  ClockReading a = ReadClock(tones, stretch, clock, length, true);
  ClockReading b = ReadClock(tones, stretch, clock, length, false);
  return b.text.score > a.text.score ? b : a;
}

// 4. The reading of most likelihood over the candidate clocks; then over
// units a fraction of a block apart around it (over the keying's hundred
// units and more, the candidates' step would slide the slots off the
// elements by a quarter of a unit at its ends). Its posterior is left to
// the reading again with the tones from its runs (ReadAgain).
ClockReading ReadBestClock(const KeyTones& tones, const KeyingStretch& stretch,
                           long length, double blocks_per_s) {
  ClockReading best;
  best.text.score = -1e300;
  const auto keep = [&](ClockReading reading) {
    if (!reading.text.text.empty() && reading.text.score > best.text.score)
      best = std::move(reading);
  };
  for (const DotClock& clock :
       CandidateClocks(tones, stretch, blocks_per_s, length)) {
    keep(ReadEitherWay(tones, stretch, clock, length));
  }
  const double coarse = best.clock.unit;
  if (coarse == 0) return best;
  for (double du = -kClockStep; du <= kClockStep; du += kFineClockStep) {
    const DotClock clock =
        PhaseOf(tones, stretch, coarse + du, length, kFinePhaseStep);
    keep(ReadClock(tones, stretch, clock, length, best.a_down));
  }
  return best;
}

// Whether a reading's keying is all of the keying: the few slots just
// before it and just after it hold, on both tones, under kAdjacentShare
// of the keying's SNR (FSK keys one tone or the other throughout). A
// keying of a few characters read inside a longer one is noise read as
// Morse.
bool IsWhole(const ClockReading& reading, const KeyTones& tones) {
  const int first = reading.text.start;
  const int last = first + KeyingUnits(reading.text.keying);
  const int slots = static_cast<int>(reading.starts.size());
  const long unit = std::lround(reading.clock.unit);
  double sum = 0;
  int count = 0;
  for (int k = first - kAdjacentSlots; k < last + kAdjacentSlots; ++k) {
    if (k >= first && k < last) k = last;
    if (k < 0 || k >= slots) continue;
    const long m = std::lround(reading.starts[k]);
    sum += tones.A(m, m + unit) + tones.B(m, m + unit);
    ++count;
  }
  const double rho = reading.rho * unit / tones.length;
  return count == 0 ||
         (sum / count - 2.0 * unit / tones.length) < kAdjacentShare * rho;
}

// A tone's frequency from the runs a reading holds it on: the frequency
// within kRunReachHz of `hz` whose filters, one over each run, hold the
// most power in sum (a golden-section search). A phase-continuous
// oscillator keyed between two tones whose shift is no whole number of
// cycles a unit turns each tone's phase at every key change, so a
// filter across a change sees the tone moved; one within a run does not.
double ToneOfRuns(std::span<const float> samples, double sample_rate, double hz,
                  const ClockReading& reading, bool tone_a) {
  const double block_s = kBlock / sample_rate;
  std::vector<std::pair<double, double>> runs;  // start and length, in s
  int slot = reading.text.start;
  for (const KeyRun& run : reading.text.keying) {
    const double from = reading.starts[slot] * block_s;
    if (run.down == (tone_a == reading.a_down))
      runs.emplace_back(from, run.units * reading.clock.unit * block_s);
    slot += run.units;
  }
  const auto power = [&](double f) {
    double sum = 0;
    for (const auto& [from, length] : runs)
      sum += TonePower(samples, sample_rate, from, length, f);
    return sum;
  };
  return Maximize(hz - kRunReachHz, hz + kRunReachHz, power, kRunSteps);
}

// The slots of a reading's keying that hold tone a (or b) on.
int SlotsOn(const ClockReading& reading, bool tone_a) {
  int on = 0;
  for (const KeyRun& run : reading.text.keying)
    on += run.down == (tone_a == reading.a_down) ? run.units : 0;
  return on;
}

// A tone's phase line over the slots of a reading's keying, and its
// concentration: over slots [from, to) that hold the tone on in n of
// them, a phase the runs keep to within a mean resultant length r gives
// |S|^2 = n^2 rho r^2 and the noise's to - from.
TonePhase PhaseOfTone(const SlotLikelihood& likelihood,
                      const ClockReading& reading, bool tone_a, double reach) {
  const int from = reading.text.start;
  const int to = from + KeyingUnits(reading.text.keying);
  std::vector<std::complex<double>> z;
  for (int k = from; k < to; ++k) z.push_back(likelihood.Y(tone_a, k, 1));
  const PhaseLine line = FitPhaseLine(z, reach);
  const double on = SlotsOn(reading, tone_a);
  const double r2 = (line.power - (to - from)) / (on * on * reading.rho);
  TonePhase phase;
  phase.alpha = line.alpha;
  phase.c = line.c - line.alpha * from;
  phase.kappa =
      std::min(PhaseConcentration(std::sqrt(std::max(r2, 0.0))), kMaxKappa);
  return phase;
}

// 6. A reading of the same clock that knows each tone's phase as far as
// the first reading's runs keep to one line (a phase-continuous
// oscillator, its shift a whole number of cycles a unit): the slots
// scored with both tones' phases, as SlotLikelihood states.
ClockReading ReadInPhase(const KeyTones& tones, const KeyingStretch& stretch,
                         const ClockReading& first, long length,
                         double unit_s) {
  // Only the slots' sums are wanted here; the SNR is the first reading's.
  SlotLikelihood likelihood(tones, first.starts, first.clock.unit, length);
  const double reach = 2 * std::numbers::pi * kPhaseReachHz * unit_s;
  const TonePhases phases = {PhaseOfTone(likelihood, first, true, reach),
                             PhaseOfTone(likelihood, first, false, reach)};
  return ReadClock(tones, stretch, first.clock, length, std::nullopt, phases);
}

// Whether a reading stands: runs enough to tell keying from chance, a
// posterior of kClearPosterior or more, silent slots at both ends (a
// keying that runs into either end of the slots may go on beyond them,
// the stretch found cut short: a part is no reading), and whole.
bool IsClear(const ClockReading& reading, const KeyTones& tones) {
  const int end_slot = reading.text.start + KeyingUnits(reading.text.keying);
  return reading.text.keying.size() >= kMinRuns &&
         reading.posterior >= kClearPosterior &&
         reading.text.start >= kSilentSlots &&
         end_slot + kSilentSlots <= static_cast<int>(reading.starts.size()) &&
         IsWhole(reading, tones);
}

struct Keyed {
  std::optional<std::string> text;
  double posterior = 0;
  bool a_down = true;
  double hz_a = 0, hz_b = 0;
  double unit_s = 0, start_s = 0, end_s = 0;
};

// 5. The tones measured again from the best reading's runs, and its
// clock's slots read with them; 6. where that is not clear, read again
// with the tones' phases (ReadInPhase).
ClockReading ReadAgain(std::span<const float> samples, double sample_rate,
                       KeyTones& tones, const KeyingStretch& stretch,
                       ClockReading best, Keyed& keyed) {
  if (best.text.text.empty()) return best;
  keyed.hz_a = ToneOfRuns(samples, sample_rate, keyed.hz_a, best, true);
  keyed.hz_b = ToneOfRuns(samples, sample_rate, keyed.hz_b, best, false);
  tones.a = SteppedTonePower(samples, sample_rate, keyed.hz_a, kBlock);
  tones.b = SteppedTonePower(samples, sample_rate, keyed.hz_b, kBlock);
  best = ReadClock(tones, stretch, best.clock, tones.length);
  if (best.text.text.empty() || IsClear(best, tones)) return best;
  ClockReading in_phase = ReadInPhase(tones, stretch, best, tones.length,
                                      best.clock.unit * kBlock / sample_rate);
  return IsClear(in_phase, tones) ? in_phase : best;
}

// Reads the FSK CW from two tones a and b (which is key down is found):
//  1. each tone's power in filters one dot long, over the noise's;
//  2. the keying's stretch (FindKeyingStretch); where it drifts, the
//     drift taken out (SteadyKeying); there, the tones' frequencies
//     (RefineTone);
//  3. the dot clocks that tell the tones apart best (CandidateClocks);
//  4. for each, the most likely text of the slots from the
//     log-likelihoods of the runs, each in one filter the run long
//     (ReadClock), and of those the likeliest;
//  5. the tones' frequencies again, from the runs it holds each on
//     (ToneOfRuns), and the slots of its clock read with them;
//  6. where that is not clear, the slots read again with each tone's
//     phase, as far as the keying keeps one (ReadInPhase);
//  7. the text stands only when it is clear (IsClear): its keying's
//     posterior probability among all keyings of its clock
//     kClearPosterior or more, and whole.
Keyed ReadKeyed(std::span<const float> samples, double sample_rate, double hz_a,
                double hz_b) {
  Keyed keyed;
  const double dot_s = UnitSeconds(CwWordsPerMinute);
  const long length = std::lround(dot_s * sample_rate / kBlock);
  // 1. Refined below, once the stretch of the keying is known.
  KeyTones tones{SteppedTonePower(samples, sample_rate, hz_a, kBlock),
                 SteppedTonePower(samples, sample_rate, hz_b, kBlock),
                 NoiseNear(samples, sample_rate, hz_a, length),
                 NoiseNear(samples, sample_rate, hz_b, length), length};
  if (tones.noise_a <= 0 || tones.noise_b <= 0 ||
      tones.a.steps() < 4 * length) {
    return keyed;
  }
  const std::optional<KeyingStretch> stretch =
      FindKeyingStretch(tones, length, sample_rate);
  if (!stretch) return keyed;
  // The keying made steady where it drifts; its samples, if so, in steady.
  const std::optional<std::vector<float>> steady =
      SteadyKeying(samples, sample_rate, tones, *stretch, hz_a, hz_b);
  if (!steady) return keyed;
  if (!steady->empty()) samples = *steady;
  // The tones to the accuracy that filters a word gap long need, from
  // filters a dash long over the stretch.
  const auto stretch_samples =
      samples.subspan(static_cast<std::size_t>(stretch->first * kBlock),
                      static_cast<std::size_t>(
                          (stretch->last - stretch->first + length) * kBlock));
  keyed.hz_a =
      RefineTone(stretch_samples, sample_rate, hz_a, DashUnits * length);
  keyed.hz_b =
      RefineTone(stretch_samples, sample_rate, hz_b, DashUnits * length);
  tones.a = SteppedTonePower(samples, sample_rate, keyed.hz_a, kBlock);
  tones.b = SteppedTonePower(samples, sample_rate, keyed.hz_b, kBlock);

  const ClockReading best = ReadAgain(
      samples, sample_rate, tones, *stretch,
      ReadBestClock(tones, *stretch, length, sample_rate / kBlock), keyed);
  if (!IsClear(best, tones)) return keyed;
  keyed.a_down = best.a_down;
  keyed.text = best.text.text;
  keyed.posterior = best.posterior;
  const double block_s = kBlock / sample_rate;
  const double start = best.starts[best.text.start];
  keyed.unit_s = best.clock.unit * block_s;
  keyed.start_s = start * block_s;
  keyed.end_s =
      (start + KeyingUnits(best.text.keying) * best.clock.unit) * block_s;
  return keyed;
}

// The power map outside the data that the lines and the carrier are found
// on, from offset_s.
struct CwMap {
  PowerMap map;
  double offset_s = 0;
  std::size_t offset = 0;  // in samples
  double skip_from_s = 0, skip_to_s = 0;
  double TimeOf(long f) const {
    return offset_s + map.StartOf(static_cast<int>(f));
  }
  bool Skipped(int f) const {
    const double t = TimeOf(f);
    return t + kFrame_s > skip_from_s && t < skip_to_s;
  }
  // A line's power frame by frame, 0 in the skipped frames.
  std::vector<double> PowerOf(int bin) const {
    std::vector<double> p(static_cast<std::size_t>(map.frames), 0.0);
    for (int f = 0; f < map.frames; ++f) {
      if (!Skipped(f)) p[f] = LinePower(map, f, bin);
    }
    return p;
  }
};

CwMap MapOutsideData(std::span<const float> samples, double sample_rate,
                     double skip_from_s, double skip_to_s) {
  CwMap cw;
  PowerMapLayout layout;
  layout.frame_samples = static_cast<int>(std::lround(kFrame_s * sample_rate));
  layout.hop_samples = static_cast<int>(std::lround(kHop_s * sample_rate));
  layout.fft_size = 2 * layout.frame_samples;
  layout.low_hz = kLowHz;
  layout.high_hz = kHighHz;
  layout.floor = PowerMapFloor::kWholeMap;
  // The Hann window's sidelobes fall fast, so a strong carrier makes no
  // lines beside it.
  layout.hann = true;
  // The minute sends its CW and carrier after the data: with the data
  // found at the start, only what follows it is searched.
  cw.offset_s = skip_from_s < 1 && skip_to_s > 0 ? skip_to_s : 0;
  cw.offset = std::min(
      samples.size(),
      static_cast<std::size_t>(std::lround(cw.offset_s * sample_rate)));
  cw.map = ComputePowerMap(samples.subspan(cw.offset), sample_rate, layout);
  cw.skip_from_s = skip_from_s;
  cw.skip_to_s = skip_to_s;
  return cw;
}

// Each bin's mean power over the frames not skipped; empty when all are.
std::vector<double> MeanPowers(const CwMap& cw) {
  const PowerMap& map = cw.map;
  std::vector<double> mean(static_cast<std::size_t>(map.bins), 0.0);
  int kept = 0;
  for (int f = 0; f < map.frames; ++f) {
    if (cw.Skipped(f)) continue;
    ++kept;
    for (int b = 0; b < map.bins; ++b) mean[b] += map.At(f, b);
  }
  if (kept == 0) return {};
  for (double& m : mean) m /= kept;
  return mean;
}

// The lines the carrier and the CW are looked for on.
struct Lines {
  std::vector<int> bins;
  bool planned = false;  // found where the plan puts them
  int planned_carrier = -1;
};

// With a plan: the line of most power within its reach of each planned
// tone (the carrier's first, then key down and key up), where one stands
// over the noise.
void AddPlannedLines(const PowerMap& map, const std::vector<double>& mean,
                     const CwPlan& plan, Lines& lines) {
  for (const double hz : {plan.carrier_hz, plan.key_down_hz, plan.key_up_hz}) {
    // A peak of its own: at the reach's edge, the slope of a stronger
    // line outside it is none.
    int best = -1;
    for (int b = std::max(1, map.BinOf(hz - plan.reach_hz));
         b <= std::min(map.bins - 2, map.BinOf(hz + plan.reach_hz)); ++b) {
      const bool peak = mean[b] >= mean[b - 1] && mean[b] >= mean[b + 1];
      if (peak && (best < 0 || mean[b] > mean[best])) best = b;
    }
    const bool taken = std::find(lines.bins.begin(), lines.bins.end(), best) !=
                       lines.bins.end();
    if (best >= 0 && mean[best] >= kLineLevel && !taken)
      lines.bins.push_back(best);
    if (hz == plan.carrier_hz && !lines.bins.empty())
      lines.planned_carrier = best;
  }
}

// Lines: the bins whose mean power stands highest over the noise's,
// kMaxLines at most, kLinesApartHz apart. Where nothing stands at the
// plan's tones (a beacon on other tones than the plan's), the strongest
// lines anywhere; where only the carrier stands at its place, the CW's
// tones are the strongest lines besides it.
Lines FindLines(const PowerMap& map, const std::vector<double>& mean,
                const std::optional<CwPlan>& plan) {
  Lines lines;
  if (plan) AddPlannedLines(map, mean, *plan, lines);
  std::vector<int> order(static_cast<std::size_t>(map.bins));
  for (int b = 0; b < map.bins; ++b) order[b] = b;
  std::sort(order.begin(), order.end(),
            [&](int a, int b) { return mean[a] > mean[b]; });
  const int apart = static_cast<int>(std::ceil(kLinesApartHz / map.bin_hz));
  lines.planned = plan && !lines.bins.empty();
  const bool keys_planned =
      lines.planned &&
      lines.bins.size() - (lines.planned_carrier >= 0 ? 1 : 0) >= 2;
  for (int b : order) {
    if (keys_planned || lines.bins.size() == kMaxLines ||
        mean[b] < kLineLevel) {
      break;
    }
    if (std::none_of(lines.bins.begin(), lines.bins.end(),
                     [&](int l) { return std::abs(l - b) < apart; })) {
      lines.bins.push_back(b);
    }
  }
  return lines;
}

// The frames [first, last] where a line's power over each second stands
// over the noise and near its strongest second; last < first for none.
std::pair<long, long> CarrierRun(const std::vector<double>& power) {
  const std::vector<double> second = MovingMean(power, kCarrierHalf);
  // A keyed tone's splatter is no carrier.
  const double floor =
      std::max(kCarrierLevel,
               *std::max_element(second.begin(), second.end()) / kCarrierRange);
  std::vector<bool> on(second.size());
  for (std::size_t f = 0; f < on.size(); ++f) on[f] = second[f] > floor;
  auto [first, last] = LongestRun(on);
  // The moving mean widens the run by its half each side.
  return {first + kCarrierHalf, last - kCarrierHalf};
}

// Whether a line's power over frames [first, last] is steady.
bool Steady(const std::vector<double>& power, long first, long last) {
  const std::vector<double> brief = MovingMean(power, kKeyHalf);
  double run_mean = 0;
  for (long f = first; f <= last; ++f) run_mean += power[f];
  run_mean /= static_cast<double>(last - first + 1);
  long drops = 0;
  for (long f = first; f <= last; ++f)
    drops += brief[f] < run_mean / kDropLevel;
  return drops * kDropShare <= last - first + 1;
}

// The carrier's frequency, extent and drift, from the middle of a run of
// run_s seconds centred at middle_s on a line near hz.
void MeasureCarrier(std::span<const float> samples, double sample_rate,
                    double middle_s, double run_s, double hz, double bin_hz,
                    CwReading& reading) {
  const double length_s = std::min(run_s - 1, kCarrierMeasureMax_s);
  reading.carrier_hz = PeakFrequency(
      samples, sample_rate, middle_s - length_s / 2, length_s, hz, 2 * bin_hz);
  reading.carrier_start_s = middle_s - run_s / 2;
  reading.carrier_end_s = middle_s + run_s / 2;
  // Its drift: the frequency over its first quarter and its last.
  const double quarter_s = std::max(run_s - 1, 1.0) / 4;
  const double early =
      PeakFrequency(samples, sample_rate, middle_s - 2 * quarter_s, quarter_s,
                    *reading.carrier_hz, 2 * bin_hz);
  const double late = PeakFrequency(samples, sample_rate, middle_s + quarter_s,
                                    quarter_s, *reading.carrier_hz, 2 * bin_hz);
  reading.carrier_drift_hz = (late - early) * run_s / (3 * quarter_s);
}

// The carrier: a line whose power over each second stands over the noise
// for kCarrierMin_s or more (kPlannedCarrierMin_s at the plan's: JT4's
// minute leaves the carrier about 3 s after its CW), to near the
// recording's end, and steady. Returns its line, or -1.
int FindCarrier(std::span<const float> samples, double sample_rate,
                const CwMap& cw, const Lines& lines,
                const std::optional<CwPlan>& plan, CwReading& reading) {
  const PowerMap& map = cw.map;
  for (const int line : lines.bins) {
    if (lines.planned && line != lines.planned_carrier) continue;
    const std::vector<double> power = cw.PowerOf(line);
    const auto [first, last] = CarrierRun(power);
    const double run_s = (last - first + 1) * kHop_s;
    if (run_s < (lines.planned ? kPlannedCarrierMin_s : kCarrierMin_s))
      continue;
    // The carrier ends the minute: a steady stretch that stops well before
    // the recording does (the end of a JT4 transmission, a stream gone
    // silent) is no carrier.
    if (cw.TimeOf(last) + kFrame_s <
        samples.size() / sample_rate - kCarrierEndSlack_s) {
      continue;
    }
    if (!Steady(power, first, last)) continue;
    const double middle_s =
        (cw.TimeOf(first) + cw.TimeOf(last)) / 2 + kFrame_s / 2;
    CwReading found;
    MeasureCarrier(samples, sample_rate, middle_s, run_s, map.FrequencyOf(line),
                   map.bin_hz, found);
    if (lines.planned &&
        std::abs(*found.carrier_hz - plan->carrier_hz) > plan->reach_hz) {
      continue;
    }
    reading.carrier_hz = found.carrier_hz;
    reading.carrier_start_s = found.carrier_start_s;
    reading.carrier_end_s = found.carrier_end_s;
    reading.carrier_drift_hz = found.carrier_drift_hz;
    return line;
  }
  return -1;
}

}  // namespace

// The stages, as docs/check.md maps them: the power map outside the data,
// its lines, the carrier among them, then the keying on the two strongest
// lines left, before the carrier.
CwReading ReadCw(std::span<const float> samples, double sample_rate,
                 double skip_from_s, double skip_to_s,
                 const std::optional<CwPlan>& plan) {
  CwReading reading;
  const CwMap cw = MapOutsideData(samples, sample_rate, skip_from_s, skip_to_s);
  const PowerMap& map = cw.map;
  if (map.frames == 0 || map.bins == 0) return reading;
  const std::vector<double> mean = MeanPowers(cw);
  if (mean.empty()) return reading;
  Lines lines = FindLines(map, mean, plan);
  const int carrier_line =
      FindCarrier(samples, sample_rate, cw, lines, plan, reading);
  // The plan's carrier tone, a carrier or not, is none of the CW's.
  if (lines.planned_carrier >= 0) std::erase(lines.bins, lines.planned_carrier);
  std::erase(lines.bins, carrier_line);
  if (lines.bins.size() < 2) return reading;

  const double line_a = LineFrequency(mean, lines.bins[0], map);
  const double line_b = LineFrequency(mean, lines.bins[1], map);
  // Only the stretch before the carrier holds the CW.
  const double cw_end_s =
      reading.carrier_hz ? reading.carrier_start_s + kCwEndAfterCarrierStart_s
                         : cw.TimeOf(map.frames);
  const auto cw_samples = samples.subspan(
      cw.offset,
      std::min(samples.size() - cw.offset,
               static_cast<std::size_t>(std::max(
                   0L, std::lround((cw_end_s - cw.offset_s) * sample_rate)))));
  const Keyed keyed = ReadKeyed(cw_samples, sample_rate, line_a, line_b);
  if (!keyed.text) return reading;
  reading.text = keyed.text;
  reading.posterior = keyed.posterior;
  reading.key_down_hz = keyed.a_down ? keyed.hz_a : keyed.hz_b;
  reading.key_up_hz = keyed.a_down ? keyed.hz_b : keyed.hz_a;
  reading.unit_s = keyed.unit_s;
  reading.start_s = cw.offset_s + keyed.start_s;
  reading.end_s = cw.offset_s + keyed.end_s;
  return reading;
}

}  // namespace beaconbench
