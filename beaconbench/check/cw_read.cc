// SPDX-License-Identifier: GPL-3.0-or-later
#include "check/cw_read.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "check/measure.h"
#include "check/power_map.h"
#include "core/morse.h"

namespace beaconbench {
namespace {

// 40 ms frames every 10 ms: a dot of 25 words per minute still spans
// four frames, and the bins of 12.5 Hz hold a tone well above the noise.
constexpr double kFrame_s = 0.040;
constexpr double kHop_s = 0.010;
// A line is on in a frame where it stands 6 dB over the noise.
constexpr float kOnPower = 4.0f;
constexpr double kCarrierMin_s = 5.0;

struct Line {
  int bin = 0;
  std::vector<bool> on;  // per frame, cleaned of single-frame flickers
  int longest_run = 0;   // frames
  int on_frames = 0;
};

// The state most of the frames f-2 to f+2 have: a flicker of noise or a
// gap between two frames is gone, a dot of four frames stays.
std::vector<bool> MajorityOfFive(const std::vector<bool>& in) {
  std::vector<bool> out(in.size());
  for (std::size_t f = 0; f < in.size(); ++f) {
    int on = 0, seen = 0;
    for (std::size_t g = f < 2 ? 0 : f - 2; g <= f + 2 && g < in.size(); ++g) {
      on += in[g];
      ++seen;
    }
    out[f] = 2 * on > seen;
  }
  return out;
}

// The frequency near `hz` where the samples from start_s for length_s
// hold the most power.
double PeakFrequency(std::span<const float> samples, double sample_rate,
                     double start_s, double length_s, double hz,
                     double half_width) {
  double lo = hz - half_width, hi = hz + half_width;
  const double r = (std::sqrt(5.0) - 1) / 2;
  for (int i = 0; i < 40; ++i) {
    const double a = hi - r * (hi - lo), b = lo + r * (hi - lo);
    if (TonePower(samples, sample_rate, start_s, length_s, a) <
        TonePower(samples, sample_rate, start_s, length_s, b)) {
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
  PowerMap map = ComputePowerMap(samples, sample_rate, layout);
  if (map.frames == 0) return reading;
  const auto skipped = [&](int f) {
    const double t = map.StartOf(f);
    return t + kFrame_s > skip_from_s && t < skip_to_s;
  };

  // Lines: the bins whose mean power outside the skipped part stands
  // highest, three at most (carrier, key down, key up), 50 Hz apart.
  std::vector<double> mean(static_cast<std::size_t>(map.bins), 0.0);
  int kept = 0;
  for (int f = 0; f < map.frames; ++f) {
    if (skipped(f)) continue;
    ++kept;
    for (int b = 0; b < map.bins; ++b) mean[b] += map.At(f, b);
  }
  if (kept == 0) return reading;
  std::vector<int> order(static_cast<std::size_t>(map.bins));
  for (int b = 0; b < map.bins; ++b) order[b] = b;
  std::sort(order.begin(), order.end(),
            [&](int a, int b) { return mean[a] > mean[b]; });
  const int apart = static_cast<int>(std::ceil(50 / map.bin_hz));
  std::vector<Line> lines;
  for (int b : order) {
    if (lines.size() == 3 || mean[b] < 1.1 * kept) break;
    if (std::any_of(lines.begin(), lines.end(), [&](const Line& l) {
          return std::abs(l.bin - b) < apart;
        })) {
      continue;
    }
    Line line;
    line.bin = b;
    std::vector<bool> on(static_cast<std::size_t>(map.frames));
    for (int f = 0; f < map.frames; ++f) {
      // A tone between two bins shows in both; the larger counts.
      float p = map.At(f, b);
      if (b > 0) p = std::max(p, map.At(f, b - 1));
      if (b + 1 < map.bins) p = std::max(p, map.At(f, b + 1));
      on[f] = !skipped(f) && p > kOnPower;
    }
    line.on = MajorityOfFive(on);
    int run = 0;
    for (bool o : line.on) {
      run = o ? run + 1 : 0;
      line.longest_run = std::max(line.longest_run, run);
      line.on_frames += o;
    }
    lines.push_back(std::move(line));
  }

  // The carrier is the line on longest without a break.
  auto carrier = std::max_element(lines.begin(), lines.end(),
                                  [](const Line& a, const Line& b) {
                                    return a.longest_run < b.longest_run;
                                  });
  if (carrier != lines.end() &&
      carrier->longest_run * kHop_s >= kCarrierMin_s) {
    int run = 0, end = 0;
    for (int f = 0; f < map.frames; ++f) {
      run = carrier->on[f] ? run + 1 : 0;
      if (run == carrier->longest_run) end = f;
    }
    // The middle of the run, up to ten seconds of it.
    const double run_s = carrier->longest_run * kHop_s;
    const double length_s = std::min(run_s - 2 * kFrame_s, 10.0);
    const double middle_s = map.StartOf(end) - run_s / 2 + kFrame_s / 2;
    reading.carrier_hz =
        PeakFrequency(samples, sample_rate, middle_s - length_s / 2, length_s,
                      map.FrequencyOf(carrier->bin), map.bin_hz * 1.5);
    lines.erase(carrier);
  }
  if (lines.size() < 2) return reading;

  // The key-down tone sends the first element; between the first and the
  // last frame of the keying one of the two is on.
  Line* down = &lines[0];
  Line* up = &lines[1];
  const auto first_on = [](const Line& l) {
    return std::find(l.on.begin(), l.on.end(), true) - l.on.begin();
  };
  if (first_on(*up) < first_on(*down)) std::swap(down, up);
  const long first = first_on(*down);
  long last = first;
  for (long f = first; f < map.frames; ++f) {
    if (down->on[f] || up->on[f]) last = f;
  }
  std::vector<KeyRun> runs;
  for (long f = first; f <= last; ++f) {
    const bool is_down = map.At(static_cast<int>(f), down->bin) >=
                         map.At(static_cast<int>(f), up->bin);
    if (runs.empty() || runs.back().down != is_down) {
      runs.push_back({is_down, 0});
    }
    ++runs.back().units;  // frames until scaled below
  }
  // Cleaning: a run of one or two frames (under a dot at 25 words per
  // minute) is noise and joins its neighbours.
  std::vector<KeyRun> clean;
  for (const KeyRun& r : runs) {
    if (!clean.empty() && (r.units <= 2 || clean.back().down == r.down)) {
      clean.back().units += r.units;
    } else {
      clean.push_back(r);
    }
  }
  if (clean.empty() || !clean.back().down) {
    if (!clean.empty()) clean.pop_back();
  }
  if (clean.size() < 3) return reading;
  // A unit is the length of the shortest runs: the dots and the gaps
  // inside a character.
  std::vector<int> lengths;
  for (const KeyRun& r : clean) lengths.push_back(r.units);
  std::sort(lengths.begin(), lengths.end());
  std::vector<int> shortest;
  for (int d : lengths) {
    if (d < 2 * lengths.front()) shortest.push_back(d);
  }
  const double unit = static_cast<double>(shortest[shortest.size() / 2]);
  Keying keying;
  for (const KeyRun& r : clean) {
    keying.push_back(
        {r.down, std::max(1, static_cast<int>(std::lround(r.units / unit)))});
  }
  reading.text = ReadKeying(keying);
  reading.unit_s = unit * kHop_s;
  reading.start_s = map.StartOf(static_cast<int>(first));
  reading.key_down_hz = map.FrequencyOf(down->bin);
  reading.key_up_hz = map.FrequencyOf(up->bin);
  return reading;
}

}  // namespace beaconbench
