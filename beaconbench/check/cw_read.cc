// SPDX-License-Identifier: GPL-3.0-or-later
#include "check/cw_read.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "check/measure.h"
#include "check/power_map.h"
#include "core/morse.h"

namespace beaconbench {
namespace {

// 50 ms frames every 20 ms: a dot of 20 words per minute still spans
// several frames, and the bins of 10 Hz hold a tone well above the noise.
constexpr double kFrame_s = 0.050;
constexpr double kHop_s = 0.020;
constexpr double kCarrierMin_s = 5.0;
constexpr int Frames(double seconds) {
  return static_cast<int>(seconds / kHop_s + 0.5);
}
// Half the frames of the moving averages: 1 s for the carrier, 0.3 s for
// the keying's extent, 50 ms for the key's state.
constexpr int kCarrierHalf = Frames(0.5);
constexpr int kKeyingHalf = Frames(0.15);
constexpr int kKeyHalf = Frames(0.025);
// Runs of key up or down shorter than this are noise.
constexpr int kGlitch = Frames(0.025);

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
  layout.padding = 2;
  layout.low_hz = hz - half_width;
  layout.high_hz = hz + half_width;
  layout.floor_per_bin = false;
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
  double lo = map.FrequencyOf(top) - map.bin_hz;
  double hi = map.FrequencyOf(top) + map.bin_hz;
  const double r = (std::sqrt(5.0) - 1) / 2;
  for (int i = 0; i < 20; ++i) {
    const double a = hi - r * (hi - lo), b = lo + r * (hi - lo);
    if (TonePower(samples, sample_rate, from_s, span_s, a) <
        TonePower(samples, sample_rate, from_s, span_s, b)) {
      lo = a;
    } else {
      hi = b;
    }
  }
  return (lo + hi) / 2;
}

}  // namespace

CwReading ReadCw(std::span<const float> samples, double sample_rate,
                 double skip_from_s, double skip_to_s) {
  CwReading reading;
  PowerMapLayout layout;
  layout.frame_samples = static_cast<int>(std::lround(kFrame_s * sample_rate));
  layout.hop_samples = static_cast<int>(std::lround(kHop_s * sample_rate));
  layout.padding = 2;
  layout.low_hz = 200;
  layout.high_hz = 3000;
  layout.floor_per_bin = false;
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
  for (int b : order) {
    if (lines.size() == 4 || mean[b] < 1.2) break;
    if (std::none_of(lines.begin(), lines.end(),
                     [&](int l) { return std::abs(l - b) < apart; })) {
      lines.push_back(b);
    }
  }

  // The carrier: a line whose power over each second stands 2 dB over
  // the noise for five seconds or more, and steady: over 50 ms it drops
  // under a quarter of its mean in under a fifth of the time, where a CW
  // tone drops in every gap between its elements.
  for (auto line = lines.begin(); line != lines.end(); ++line) {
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
    if (run_s < kCarrierMin_s) continue;
    const std::vector<double> brief = MovingMean(power, kKeyHalf);
    double mean = 0;
    for (long f = first; f <= last; ++f) mean += power[f];
    mean /= static_cast<double>(last - first + 1);
    long drops = 0;
    for (long f = first; f <= last; ++f) drops += brief[f] < mean / 4;
    if (drops * 5 > last - first + 1) continue;
    const double length_s = std::min(run_s - 1, 4.0);
    const double middle_s = (time_of(first) + time_of(last)) / 2 + kFrame_s / 2;
    reading.carrier_hz =
        PeakFrequency(samples, sample_rate, middle_s - length_s / 2, length_s,
                      map.FrequencyOf(*line), 2 * map.bin_hz);
    reading.carrier_start_s = middle_s - run_s / 2;
    reading.carrier_end_s = middle_s + run_s / 2;
    lines.erase(line);
    break;
  }
  if (lines.size() < 2) return reading;

  // The keying: FSK CW always sends one of its two tones, so it is the
  // longest stretch where the two strongest lines left hold, over 0.3 s,
  // clearly more than noise does.
  const std::vector<double> a = power_of(lines[0]);
  const std::vector<double> b = power_of(lines[1]);
  std::vector<double> both(a.size());
  for (std::size_t f = 0; f < both.size(); ++f) both[f] = a[f] + b[f];
  const std::vector<double> wide = MovingMean(both, kKeyingHalf);
  std::vector<bool> keyed(wide.size());
  // Noise alone holds 2 on average, 0.5 its spread over 0.3 s.
  for (std::size_t f = 0; f < keyed.size(); ++f) keyed[f] = wide[f] > 4;
  auto [first, last] = LongestRun(keyed);
  if (last - first < 4 * kKeyingHalf) return reading;
  // The key-down tone sends the first element, after a pause.
  const std::vector<double> sa = MovingMean(a, kKeyHalf);
  const std::vector<double> sb = MovingMean(b, kKeyHalf);
  const long early = first + kKeyingHalf;
  const bool a_down = sa[early] >= sb[early];
  const std::vector<double>& down = a_down ? a : b;
  const std::vector<double>& up = a_down ? b : a;
  reading.key_down_hz = map.FrequencyOf(a_down ? lines[0] : lines[1]);
  reading.key_up_hz = map.FrequencyOf(a_down ? lines[1] : lines[0]);
  // The keying's ends, where the power of the two lines rises from the
  // pause before and falls to the pause after: the steepest step of their
  // 0.1 s sums near each end of the stretch, which the moving mean has
  // blurred by up to 0.3 s outwards (and a weak signal's inwards).
  const auto step = [&](long f) {
    double before = 0, after = 0;
    for (long g = 1; g <= Frames(0.1); ++g) {
      before += f - g >= 0 ? both[f - g] : 0;
      after += f + g - 1 < map.frames ? both[f + g - 1] : 0;
    }
    return after - before;
  };
  const auto steepest = [&](long from, long to, double sign) {
    long best = from;
    for (long f = std::max(from, 0L); f <= std::min<long>(to, map.frames - 1);
         ++f) {
      if (sign * step(f) > sign * step(best)) best = f;
    }
    return best;
  };
  first = steepest(first - kKeyingHalf, first + 3 * kKeyingHalf, 1);
  last = steepest(last - 3 * kKeyingHalf, last + kKeyingHalf, -1) - 1;
  if (last <= first) return reading;

  // Key down where the key-down line holds more power, over 50 ms so
  // that a weak signal's noise does not flicker.
  std::vector<double> lead(down.size());
  for (std::size_t f = 0; f < lead.size(); ++f) lead[f] = down[f] - up[f];
  lead = MovingMean(lead, kKeyHalf);
  std::vector<KeyRun> runs;
  for (long f = first; f <= last; ++f) {
    const bool is_down = lead[f] >= 0;
    if (runs.empty() || runs.back().down != is_down) {
      runs.push_back({is_down, 0});
    }
    ++runs.back().units;  // frames until scaled below
  }
  // A run under 25 ms (a dot at 40 words per minute lasts 30 ms) is
  // noise and joins its neighbours.
  std::vector<KeyRun> clean;
  for (const KeyRun& r : runs) {
    if (!clean.empty() && (r.units <= kGlitch || clean.back().down == r.down)) {
      clean.back().units += r.units;
    } else {
      clean.push_back(r);
    }
  }
  if (!clean.empty() && !clean.back().down) clean.pop_back();
  if (clean.size() < 3) return reading;
  // The unit: the length that puts every run nearest to 1, 3 or 7 units,
  // in least squares, from 30 ms to 0.4 s (40 to 3 words per minute).
  const auto units_of = [](double frames, double unit) {
    const double n = frames / unit;
    return n < 2 ? 1 : n < 5 ? 3 : 7;
  };
  double unit = 0, best = 0;
  for (double u = Frames(0.03); u <= Frames(0.4); u += 0.1) {
    double cost = 0;
    for (const KeyRun& r : clean) {
      const double miss = r.units - u * units_of(r.units, u);
      cost += miss * miss;
    }
    if (unit == 0 || cost < best) {
      unit = u;
      best = cost;
    }
  }
  Keying keying;
  for (const KeyRun& r : clean) {
    const int n = units_of(r.units, unit);
    keying.push_back({r.down, r.down ? std::min(n, 3) : n});
  }
  reading.text = ReadKeying(keying);
  reading.unit_s = unit * kHop_s;
  // A frame's state is mostly its middle's.
  reading.start_s = time_of(first) + (kFrame_s - kHop_s) / 2;
  reading.end_s = time_of(last) + (kFrame_s + kHop_s) / 2;
  return reading;
}

}  // namespace beaconbench
