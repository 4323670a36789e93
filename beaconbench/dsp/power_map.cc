// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/dsp/power_map.h"

#include <algorithm>
#include <cmath>

#include "beaconbench/dsp/noise_floor.h"
#include "beaconbench/dsp/spectrum.h"

namespace beaconbench {
namespace {

// The median of the values within reach of each (fewer at the ends).
std::vector<double> NearbyMedians(const std::vector<double>& values,
                                  int reach) {
  const int n = static_cast<int>(values.size());
  std::vector<double> medians(values.size());
  std::vector<double> window;
  for (int i = 0; i < n; ++i) {
    window.assign(values.begin() + std::max(0, i - reach),
                  values.begin() + std::min(n, i + reach + 1));
    const auto middle = window.begin() + window.size() / 2;
    std::nth_element(window.begin(), middle, window.end());
    medians[i] = *middle;
  }
  return medians;
}

// Divides the map by its noise floor: a signal present in under half the
// frames leaves the floor alone. A file without noise would have a floor
// of rounding errors, over which every sidelobe of a tone stood out: the
// floor is kept no lower than 60 dB under the strongest bin.
void DivideByNoiseFloor(PowerMap& map) {
  if (map.power.empty()) return;
  const float peak = *std::max_element(map.power.begin(), map.power.end());
  if (peak <= 0) {
    // Digital silence: no noise to measure, nothing to divide.
    if (map.layout.floor == PowerMapFloor::kWholeMap) map.floor = 0;
    return;
  }
  const double limit = 1e-6 * peak;
  const auto floor_of = [&](std::vector<float> values) {
    return std::max(NoiseFloor(std::move(values)), limit);
  };
  if (map.layout.floor == PowerMapFloor::kWholeMap) {
    // A hundred thousand cells or so give the median to well under 1 %.
    std::vector<float> some;
    const std::size_t stride = map.power.size() / 100000 + 1;
    for (std::size_t i = 0; i < map.power.size(); i += stride) {
      some.push_back(map.power[i]);
    }
    const double noise = NoiseFloor(std::move(some));
    map.floor = std::max(noise, limit);
    map.floor_limited = noise < limit;
    const auto scale = static_cast<float>(1.0 / map.floor);
    for (float& p : map.power) p *= scale;
    return;
  }
  std::vector<double> floors(static_cast<std::size_t>(map.bins));
  std::vector<float> column(static_cast<std::size_t>(map.frames));
  for (int b = 0; b < map.bins; ++b) {
    for (int f = 0; f < map.frames; ++f) column[f] = map.At(f, b);
    floors[b] = floor_of(column);
  }
  if (map.layout.floor == PowerMapFloor::kNearbyBins) {
    floors = NearbyMedians(
        floors,
        static_cast<int>(std::lround(map.layout.floor_hz / map.bin_hz)));
  }
  for (int b = 0; b < map.bins; ++b) {
    const auto scale = static_cast<float>(1.0 / floors[b]);
    for (int f = 0; f < map.frames; ++f) map.power[map.IndexOf(f, b)] *= scale;
  }
}

// Each frame's power spectrum into the map, in its order.
void ComputeSpectra(std::span<const float> samples, PowerMap& map) {
  const PowerMapLayout& layout = map.layout;
  PowerSpectrum spectrum(
      layout.frame_samples, layout.fft_size,
      layout.hann ? SpectrumWindow::kHann : SpectrumWindow::kRectangle);
  std::vector<float> row(static_cast<std::size_t>(map.bins));
  for (int f = 0; f < map.frames; ++f) {
    const long start =
        std::lround((layout.first_frame + f) * layout.hop_samples);
    if (!layout.by_bin) {
      spectrum.Compute(samples, start, map.first_bin,
                       std::span<float>(map.power).subspan(
                           static_cast<std::size_t>(f) * map.bins,
                           static_cast<std::size_t>(map.bins)));
      continue;
    }
    spectrum.Compute(samples, start, map.first_bin, row);
    for (int b = 0; b < map.bins; ++b) map.power[map.IndexOf(f, b)] = row[b];
  }
}

}  // namespace

int PowerMap::BinOf(double hz) const {
  return static_cast<int>(std::lround(hz / bin_hz)) - first_bin;
}

double PowerMap::NoiseDensity() const {
  const double sum_of_squares =
      layout.hann ? 3.0 / 8 * layout.frame_samples : layout.frame_samples;
  return 2 * floor / (sample_rate * sum_of_squares);
}

PowerMap ComputePowerMap(std::span<const float> samples, double sample_rate,
                         const PowerMapLayout& layout) {
  PowerMap map;
  map.sample_rate = sample_rate;
  map.layout = layout;
  const int n = layout.fft_size > 0 ? layout.fft_size : layout.frame_samples;
  map.layout.fft_size = n;
  map.bin_hz = sample_rate / n;
  map.first_bin =
      std::max(0, static_cast<int>(std::ceil(layout.low_hz / map.bin_hz)));
  const int last_bin = std::min(
      n / 2, static_cast<int>(std::floor(layout.high_hz / map.bin_hz)));
  map.bins = std::max(0, last_bin - map.first_bin + 1);
  const auto count = static_cast<long>(samples.size());
  if (layout.frame_count >= 0) {
    map.frames = layout.frame_count;
  } else {
    map.frames = count < layout.frame_samples
                     ? 0
                     : static_cast<int>((count - layout.frame_samples) /
                                        layout.hop_samples) +
                           1;
  }
  map.power.assign(static_cast<std::size_t>(map.frames) * map.bins, 0.0f);
  if (map.frames == 0 || map.bins == 0) return map;

  ComputeSpectra(samples, map);
  if (layout.floor != PowerMapFloor::kNone) DivideByNoiseFloor(map);
  return map;
}

}  // namespace beaconbench
