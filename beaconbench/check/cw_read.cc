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
#include <utility>
#include <vector>

#include "beaconbench/beacon/minute.h"
#include "beaconbench/beacon/morse.h"
#include "beaconbench/check/demodulate.h"
#include "beaconbench/check/measure.h"
#include "beaconbench/dsp/noise_floor.h"
#include "beaconbench/dsp/peak.h"
#include "beaconbench/dsp/power_map.h"

namespace beaconbench {
namespace {

// Frames of 0.05 s every 0.02 s: a dot of 20 words per minute still spans
// several frames, and the bins of 10 Hz hold a tone well above the noise.
constexpr double kFrame_s = 0.050;
constexpr double kHop_s = 0.020;
constexpr double kCarrierMin_s = 5.0;
// How long before the recording's end the carrier may stop: the minute's
// last half second is silent.
constexpr double kCarrierEndSlack_s = 2.0;
constexpr double kPlannedCarrierMin_s = 2.0;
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
  std::vector<double> mean(values.size());
  for (long i = 0; i < n; ++i) {
    const long a = std::max(0L, i - half), b = std::min(n, i + half + 1);
    mean[i] = (prefix[b] - prefix[a]) / static_cast<double>(b - a);
  }
  return mean;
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
      20);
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

// The weakest run's margin, a log-likelihood ratio, for a clear reading:
// on the minutes of the benchmark, no wrong text came with more than 1.3.
constexpr double kClearMargin = 2;

// Samples a block of the tone filters holds: a fiftieth of a dot.
constexpr int kBlock = 24;

// A tone's DFT over any stretch of whole blocks: the samples turned down
// by the tone, z[n] = x[n] exp(-2 pi i f n / fs), summed block by block
// into running sums, so that the sum of z over blocks [from, to) is one
// difference. Its squared magnitude over L samples is the output of a
// filter 1/L wide on the tone: the matched filter of a key-down L long.
class ToneFilter {
 public:
  ToneFilter(std::span<const float> samples, double sample_rate, double hz) {
    const double step = -2 * std::numbers::pi * hz / sample_rate;
    // In real arithmetic: std::complex's product checks for infinities.
    const double c = std::cos(step), d = std::sin(step);
    double sum_re = 0, sum_im = 0, re = 1, im = 0;
    sums_.push_back(0);
    for (std::size_t start = 0; start + kBlock <= samples.size();
         start += kBlock) {
      for (int n = 0; n < kBlock; ++n) {
        const double x = samples[start + n];
        sum_re += x * re;
        sum_im += x * im;
        const double next_re = re * c - im * d;
        im = re * d + im * c;
        re = next_re;
      }
      // Back to magnitude 1 each block, so that rounding does not grow.
      const double scale = 1 / std::sqrt(re * re + im * im);
      re *= scale;
      im *= scale;
      sums_.emplace_back(sum_re, sum_im);
    }
  }
  long blocks() const { return static_cast<long>(sums_.size()) - 1; }
  double Power(long from, long to) const {
    from = std::clamp(from, 0L, blocks());
    to = std::clamp(to, from, blocks());
    return std::norm(sums_[to] - sums_[from]);
  }

 private:
  std::vector<std::complex<double>> sums_;
};

// A tone's frequency to a fraction of a hertz, as the runs of the keying
// are summed coherently: the frequency within 1.5 Hz of `hz` (the line's
// frequency is that good) whose filters
// of `length` blocks, one after another, hold the most power in sum (a
// golden-section search).
double RefineTone(std::span<const float> samples, double sample_rate, double hz,
                  long length) {
  const auto power = [&](double f) {
    const ToneFilter filter(samples, sample_rate, f);
    double sum = 0;
    for (long b = 0; b + length <= filter.blocks(); b += length)
      sum += filter.Power(b, b + length);
    return sum;
  };
  // Six steps narrow the 3 Hz to 0.17 Hz, an eighth of a word gap's
  // filter.
  return Maximize(hz - 1.5, hz + 1.5, power, 6);
}

// The noise a filter of `length` blocks passes near a tone: at the
// filter's null five bins above it (where the tone itself leaks nothing),
// the median power of windows over the whole stretch, over ln 2 (the
// median of an exponential's mean of 1).
double NoiseNear(std::span<const float> samples, double sample_rate, double hz,
                 long length) {
  const double bin_hz = sample_rate / static_cast<double>(length * kBlock);
  std::vector<double> powers;
  const ToneFilter filter(samples, sample_rate, hz + 5 * bin_hz);
  for (long b = 0; b + length <= filter.blocks(); b += length) {
    powers.push_back(filter.Power(b, b + length));
  }
  return NoiseFloor(std::move(powers));
}

struct Keyed {
  std::optional<std::string> text;
  bool a_down = true;
  double hz_a = 0, hz_b = 0;
  double unit_s = 0, start_s = 0, end_s = 0;
};

// The best way found into one state of the keying at one slot.
struct KeyStep {
  double score = -1e300;  // never
  int from = 0;           // the state before the run
  int units = 0;
};

// The most likely keying of K slots: silence, then runs of the key down
// for 1 or 3 units and up for 1, 3 or 7 between them, then silence (the
// grammar of PARIS timing). `down(k, n)` and `up(k, n)` are the
// log-likelihoods, against noise alone, of the key down or up in the n
// slots from k, a silent slot's being 0. The Viterbi algorithm over runs
// (a semi-Markov chain): best[k] is the best score of the slots before k
// that ends silent, down or up there. Returns the runs, a leading silence
// as an up run (trimmed by the caller), and the slot the keying starts.
template <typename Down, typename Up>
Keying MostLikelyKeying(int slots, Down down, Up up, double* score,
                        int* start) {
  enum { kSilent, kDown, kUp };
  std::vector<std::array<KeyStep, 3>> best(static_cast<std::size_t>(slots) + 1);
  best[0][kSilent] = {0, kSilent, 0};
  for (int k = 1; k <= slots; ++k) {
    for (int s : {kSilent, kDown}) {
      if (best[k - 1][s].score > best[k][kSilent].score)
        best[k][kSilent] = {best[k - 1][s].score, s, 1};
    }
    for (int n : {DotUnits, DashUnits}) {
      if (k < n) continue;
      const double run = down(k - n, n);
      for (int s : {kSilent, kUp}) {
        if (best[k - n][s].score + run > best[k][kDown].score)
          best[k][kDown] = {best[k - n][s].score + run, s, n};
      }
    }
    for (int n : {ElementGapUnits, CharacterGapUnits, WordGapUnits}) {
      if (k < n) continue;
      const double run = best[k - n][kDown].score + up(k - n, n);
      if (run > best[k][kUp].score) best[k][kUp] = {run, kDown, n};
    }
  }
  Keying keying;
  int s = kSilent;
  *score = best[slots][kSilent].score;
  *start = 0;
  for (int k = slots; k > 0;) {
    const KeyStep& step = best[k][s];
    if (s != kSilent) keying.insert(keying.begin(), {s == kDown, step.units});
    k -= step.units;
    if (s == kDown) *start = k;
    s = step.from;
  }
  return keying;
}

// Reads the FSK CW from two tones a and b (which is key down is found):
//  1. each tone's power in filters one dot long, over the noise's;
//  2. the keying's stretch: where the two hold, over 0.5 s, clearly more
//     than noise (FSK always sends one of them); there, the tones'
//     frequencies to a fraction of a hertz;
//  3. the dot clock: the speed within 10 % of the beacon's 12 words per
//     minute and the phase whose slots of one unit give the largest
//     differences |a - b| in sum (slots astride a key change give less);
//  4. the most likely keying of the slots from the log-likelihoods of the
//     runs, each in one filter the run long; the Morse table reads it;
//  5. the text stands only when every run is clear of the noise and
//     every character is one of the table's.
Keyed ReadKeyed(std::span<const float> samples, double sample_rate, double hz_a,
                double hz_b) {
  Keyed keyed;
  const double dot_s = UnitSeconds(CwWordsPerMinute);
  const long length = std::lround(dot_s * sample_rate / kBlock);
  // Refined below, once the stretch of the keying is known.
  ToneFilter a(samples, sample_rate, hz_a), b(samples, sample_rate, hz_b);
  const double noise_a = NoiseNear(samples, sample_rate, hz_a, length);
  const double noise_b = NoiseNear(samples, sample_rate, hz_b, length);
  if (noise_a <= 0 || noise_b <= 0 || a.blocks() < 4 * length) return keyed;
  const auto pa = [&](long from, long to) {
    return a.Power(from, to) / noise_a;
  };
  const auto pb = [&](long from, long to) {
    return b.Power(from, to) / noise_b;
  };

  // 2. The stretch, from filters of one dot at every block.
  const long positions = a.blocks() - length + 1;
  std::vector<double> both(static_cast<std::size_t>(positions));
  for (long m = 0; m < positions; ++m)
    both[m] = pa(m, m + length) + pb(m, m + length);
  const int half = static_cast<int>(0.25 * sample_rate / kBlock);
  const std::vector<double> wide = MovingMean(both, half);
  std::vector<bool> on(wide.size());
  // Noise alone holds 2 on average, 0.6 its spread over 0.5 s.
  for (std::size_t m = 0; m < on.size(); ++m) on[m] = wide[m] > 4;
  const auto [first, last] = LongestRun(on);
  if (last - first < 2 * half) return keyed;
  // The tones' SNR in the filter: one of them is always on.
  double rho = 0;
  for (long m = first + half; m <= last - half; ++m) rho += both[m];
  rho = rho / static_cast<double>(last - 2 * half - first + 1) - 2;
  if (rho < 2) return keyed;

  // The tones to the accuracy that filters a word gap long need, from
  // filters a dash long over the stretch.
  const auto stretch = samples.subspan(
      static_cast<std::size_t>(first * kBlock),
      static_cast<std::size_t>((last - first + length) * kBlock));
  hz_a = RefineTone(stretch, sample_rate, hz_a, DashUnits * length);
  hz_b = RefineTone(stretch, sample_rate, hz_b, DashUnits * length);
  a = ToneFilter(samples, sample_rate, hz_a);
  b = ToneFilter(samples, sample_rate, hz_b);
  keyed.hz_a = hz_a;
  keyed.hz_b = hz_b;

  // 3. The dot clock, over the stretch.
  double best = -1, unit = 0, phase = 0;
  for (double u = 0.9 * length; u <= 1.1 * length; u += 0.25) {
    const long slot = std::lround(u);
    for (double p = 0; p < u; p += 1) {
      double sum = 0;
      for (double t = first + p; t + slot <= last; t += u) {
        const long m = std::lround(t);
        sum += std::abs(pa(m, m + slot) - pb(m, m + slot));
      }
      if (sum > best) {
        best = sum;
        unit = u;
        phase = first + p;
      }
    }
  }
  // 4. Slots from 0.5 s before the stretch to 0.5 s after (the moving
  // mean has widened it by half that).
  const long slot = std::lround(unit);
  const double from = phase - std::ceil((2 * half) / unit) * unit;
  std::vector<double> starts;
  for (double t = from; t + slot <= a.blocks() && t <= last + 2 * half;
       t += unit) {
    if (t < 0) continue;
    starts.push_back(t);
  }
  // A tone's log-likelihood in the n slots from k, against noise: its
  // power q over the noise's in a filter n units long, where a tone of the
  // slot's SNR rho has n rho (Rician against exponential).
  const auto window = [&](int k, int n) {
    const long m = std::lround(starts[k]);
    return std::pair(m, std::lround(starts[k] + n * unit));
  };
  const auto present = [&](bool tone_a, int k, int n) {
    const auto [from_block, to_block] = window(k, n);
    const double q =
        (tone_a ? pa(from_block, to_block) : pb(from_block, to_block)) / n;
    return LogBesselI0(2 * std::sqrt(n * rho * q)) - n * rho;
  };
  const int slots = static_cast<int>(starts.size());
  double score[2] = {0, 0};
  int start[2] = {0, 0};
  Keying runs[2];
  for (int d = 0; d < 2; ++d) {
    const bool a_is_down = d == 0;
    runs[d] = MostLikelyKeying(
        slots, [&](int k, int n) { return present(a_is_down, k, n); },
        [&](int k, int n) { return present(!a_is_down, k, n); }, &score[d],
        &start[d]);
  }
  const int d = score[1] > score[0] ? 1 : 0;
  keyed.a_down = d == 0;
  const Keying& keying = runs[d];
  // 5. Each run's margin: the log-likelihood of its tone over that of
  // the other tone or of silence, whichever is the likelier.
  double margin = 1e300;
  int k = start[d];
  for (const KeyRun& run : keying) {
    const bool sent_a = run.down == keyed.a_down;
    margin =
        std::min(margin, present(sent_a, k, run.units) -
                             std::max(present(!sent_a, k, run.units), 0.0));
    k += run.units;
  }
  if (keying.size() < 3) return keyed;
  const std::string text = ReadKeying(keying);
  if (margin < kClearMargin || text.find('*') != std::string::npos)
    return keyed;
  keyed.text = text;
  keyed.unit_s = unit * kBlock / sample_rate;
  keyed.start_s = starts[start[d]] * kBlock / sample_rate;
  keyed.end_s =
      (starts[start[d]] + KeyingUnits(keying) * unit) * kBlock / sample_rate;
  return keyed;
}

}  // namespace

CwReading ReadCw(std::span<const float> samples, double sample_rate,
                 double skip_from_s, double skip_to_s,
                 const std::optional<CwPlan>& plan) {
  CwReading reading;
  PowerMapLayout layout;
  layout.frame_samples = static_cast<int>(std::lround(kFrame_s * sample_rate));
  layout.hop_samples = static_cast<int>(std::lround(kHop_s * sample_rate));
  layout.fft_size = 2 * layout.frame_samples;
  layout.low_hz = 200;
  layout.high_hz = 3000;
  layout.floor = PowerMapFloor::kWholeMap;
  // The Hann window's sidelobes fall fast, so a strong carrier makes no
  // lines beside it.
  layout.hann = true;
  // The minute sends its CW and carrier after the data: with the data
  // found at the start, only what follows it is searched.
  const double offset_s = skip_from_s < 1 && skip_to_s > 0 ? skip_to_s : 0;
  const auto offset =
      std::min(samples.size(),
               static_cast<std::size_t>(std::lround(offset_s * sample_rate)));
  const PowerMap map =
      ComputePowerMap(samples.subspan(offset), sample_rate, layout);
  const auto time_of = [&](long f) {
    return offset_s + map.StartOf(static_cast<int>(f));
  };
  if (map.frames == 0 || map.bins == 0) return reading;
  const auto skipped = [&](int f) {
    const double t = time_of(f);
    return t + kFrame_s > skip_from_s && t < skip_to_s;
  };
  // A line's power frame by frame, 0 in the skipped frames.
  const auto power_of = [&](int bin) {
    std::vector<double> p(static_cast<std::size_t>(map.frames), 0.0);
    for (int f = 0; f < map.frames; ++f) {
      if (!skipped(f)) p[f] = LinePower(map, f, bin);
    }
    return p;
  };

  // Lines: the bins whose mean power stands highest over the noise's,
  // four at most (carrier, key down, key up and one to spare), 100 Hz
  // apart, outside each other's main lobe.
  std::vector<double> mean(static_cast<std::size_t>(map.bins), 0.0);
  int kept = 0;
  for (int f = 0; f < map.frames; ++f) {
    if (skipped(f)) continue;
    ++kept;
    for (int b = 0; b < map.bins; ++b) mean[b] += map.At(f, b);
  }
  if (kept == 0) return reading;
  for (double& m : mean) m /= kept;
  std::vector<int> order(static_cast<std::size_t>(map.bins));
  for (int b = 0; b < map.bins; ++b) order[b] = b;
  std::sort(order.begin(), order.end(),
            [&](int a, int b) { return mean[a] > mean[b]; });
  const int apart = static_cast<int>(std::ceil(100 / map.bin_hz));
  std::vector<int> lines;
  // With a plan: the line of most power within its reach of each planned
  // tone (the carrier's first, then key down and key up), where one
  // stands over the noise.
  int planned_carrier = -1;
  if (plan) {
    for (const double hz : {plan->carrier_hz, plan->key_down_hz,
                            plan->key_up_hz}) {
      // A peak of its own: at the reach's edge, the slope of a stronger
      // line outside it is none.
      int best = -1;
      for (int b = std::max(1, map.BinOf(hz - plan->reach_hz));
           b <= std::min(map.bins - 2, map.BinOf(hz + plan->reach_hz)); ++b) {
        const bool peak = mean[b] >= mean[b - 1] && mean[b] >= mean[b + 1];
        if (peak && (best < 0 || mean[b] > mean[best])) best = b;
      }
      const bool taken =
          std::find(lines.begin(), lines.end(), best) != lines.end();
      if (best >= 0 && mean[best] >= 1.2 && !taken) lines.push_back(best);
      if (hz == plan->carrier_hz && !lines.empty()) planned_carrier = best;
    }
  }
  // Where nothing stands at the plan's tones (a beacon on other tones
  // than the plan's), the strongest lines anywhere; where only the
  // carrier stands at its place, the CW's tones are the strongest lines
  // besides it.
  const bool planned = plan && !lines.empty();
  const bool keys_planned =
      planned && lines.size() - (planned_carrier >= 0 ? 1 : 0) >= 2;
  for (int b : order) {
    if (keys_planned || lines.size() == 4 || mean[b] < 1.2) break;
    if (std::none_of(lines.begin(), lines.end(),
                     [&](int l) { return std::abs(l - b) < apart; })) {
      lines.push_back(b);
    }
  }

  // The carrier: a line whose power over each second stands 2 dB over
  // the noise for five seconds or more, and steady: over 0.05 s it drops
  // under a quarter of its mean in under a fifth of the time, where a CW
  // tone drops in every gap between its elements.
  int carrier_line = -1;
  for (auto line = lines.begin(); line != lines.end(); ++line) {
    if (planned && *line != planned_carrier) continue;
    const std::vector<double> power = power_of(*line);
    const std::vector<double> second = MovingMean(power, kCarrierHalf);
    // Over the noise and within 10 dB of the line's strongest second:
    // a keyed tone's splatter is no carrier.
    const double floor =
        std::max(1.6, *std::max_element(second.begin(), second.end()) / 10);
    std::vector<bool> on(second.size());
    for (std::size_t f = 0; f < on.size(); ++f) on[f] = second[f] > floor;
    auto [first, last] = LongestRun(on);
    // The moving mean widens the run by its half each side.
    first += kCarrierHalf;
    last -= kCarrierHalf;
    const double run_s = (last - first + 1) * kHop_s;
    // Where the plan puts it, a shorter one: JT4's minute leaves the
    // carrier about 3 s after its CW.
    if (run_s < (planned ? kPlannedCarrierMin_s : kCarrierMin_s)) continue;
    // The carrier ends the minute: a steady stretch that stops well before
    // the recording does (the end of a JT4 transmission, a stream gone
    // silent) is no carrier.
    if (time_of(last) + kFrame_s <
        samples.size() / sample_rate - kCarrierEndSlack_s) {
      continue;
    }
    const std::vector<double> brief = MovingMean(power, kKeyHalf);
    double run_mean = 0;
    for (long f = first; f <= last; ++f) run_mean += power[f];
    run_mean /= static_cast<double>(last - first + 1);
    long drops = 0;
    for (long f = first; f <= last; ++f) drops += brief[f] < run_mean / 4;
    if (drops * 5 > last - first + 1) continue;
    const double length_s = std::min(run_s - 1, 4.0);
    const double middle_s = (time_of(first) + time_of(last)) / 2 + kFrame_s / 2;
    reading.carrier_hz =
        PeakFrequency(samples, sample_rate, middle_s - length_s / 2, length_s,
                      map.FrequencyOf(*line), 2 * map.bin_hz);
    if (planned && std::abs(*reading.carrier_hz - plan->carrier_hz) >
                       plan->reach_hz) {
      reading.carrier_hz.reset();
      continue;
    }
    reading.carrier_start_s = middle_s - run_s / 2;
    reading.carrier_end_s = middle_s + run_s / 2;
    // Its drift: the frequency over its first quarter and its last.
    const double quarter_s = std::max(run_s - 1, 1.0) / 4;
    const double early = PeakFrequency(
        samples, sample_rate, middle_s - 2 * quarter_s, quarter_s,
        *reading.carrier_hz, 2 * map.bin_hz);
    const double late =
        PeakFrequency(samples, sample_rate, middle_s + quarter_s, quarter_s,
                      *reading.carrier_hz, 2 * map.bin_hz);
    reading.carrier_drift_hz = (late - early) * run_s / (3 * quarter_s);
    carrier_line = *line;
    break;
  }
  // The plan's carrier tone, a carrier or not, is none of the CW's.
  if (planned_carrier >= 0) std::erase(lines, planned_carrier);
  std::erase(lines, carrier_line);
  if (lines.size() < 2) return reading;

  // The keying, read from the two strongest lines left.
  const double line_a = LineFrequency(mean, lines[0], map);
  const double line_b = LineFrequency(mean, lines[1], map);
  // Only the stretch before the carrier holds the CW; the carrier's start
  // is known to a second (its moving mean's), and the CW ends 0.5 s
  // before it.
  const double cw_end_s =
      reading.carrier_hz ? reading.carrier_start_s + 1.5 : time_of(map.frames);
  const auto cw_samples = samples.subspan(
      offset,
      std::min(samples.size() - offset,
               static_cast<std::size_t>(std::max(
                   0L, std::lround((cw_end_s - offset_s) * sample_rate)))));
  const Keyed keyed = ReadKeyed(cw_samples, sample_rate, line_a, line_b);
  if (!keyed.text) return reading;
  reading.text = keyed.text;
  reading.key_down_hz = keyed.a_down ? keyed.hz_a : keyed.hz_b;
  reading.key_up_hz = keyed.a_down ? keyed.hz_b : keyed.hz_a;
  reading.unit_s = keyed.unit_s;
  reading.start_s = offset_s + keyed.start_s;
  reading.end_s = offset_s + keyed.end_s;
  return reading;
}

}  // namespace beaconbench
