// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/check/power_map.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "beaconbench/dsp/noise_floor.h"

namespace beaconbench {

// The nearest FFT bin is found first and first_bin taken off after, so with bin_hz 2 and first_bin
// 100, 203.2 Hz rounds to FFT bin 102 and gives column 2. At does not check its indices: a result
// below 0 or from bins up must be caught before it is used there.
int PowerMap::BinOf(double hz) const {
  return static_cast<int>(std::lround(hz / bin_hz)) - first_bin;
}

PowerMap ComputePowerMap(std::span<const float> samples, double sample_rate,
                         const PowerMapLayout& layout) {
  PowerMap map;
  map.sample_rate = sample_rate;
  map.layout = layout;
  // The spectrum has n / 2 + 1 bins. Padding only makes their spacing finer, since a frame still
  // holds frame_samples samples.
  const int n = layout.padding * layout.frame_samples;
  map.bin_hz = sample_rate / n;
  // Rounded up here and down for the last bin, so that no kept bin lies outside the limits: with
  // bins 3 Hz apart, a low_hz of 100 starts the map at bin 34, 102 Hz.
  map.first_bin =
      std::max(0, static_cast<int>(std::ceil(layout.low_hz / map.bin_hz)));
  const int last_bin = std::min(
      n / 2, static_cast<int>(std::floor(layout.high_hz / map.bin_hz)));
  map.bins = std::max(0, last_bin - map.first_bin + 1);
  const auto count = static_cast<long>(samples.size());
  // Only whole frames count: 10 samples with frames of 4 and a hop of 3 give 6 / 3 + 1 = 3 frames,
  // at 0, 3 and 6. Fewer samples than a frame need their own case, as the division rounds towards
  // zero and would still give one frame.
  map.frames = count < layout.frame_samples
                   ? 0
                   : static_cast<int>((count - layout.frame_samples) /
                                      layout.hop_samples) +
                         1;
  map.power.assign(static_cast<std::size_t>(map.frames) * map.bins, 0.0f);
  // An empty map leaves here, before the search for the peak, which needs at least one cell.
  if (map.frames == 0 || map.bins == 0) return map;

  std::unique_ptr<double, decltype(&fftw_free)> in(
      fftw_alloc_real(static_cast<std::size_t>(n)), fftw_free);
  std::unique_ptr<fftw_complex, decltype(&fftw_free)> out(
      fftw_alloc_complex(static_cast<std::size_t>(n / 2 + 1)), fftw_free);
  // The plan is tied to these two buffers, so each frame is copied into the same input and its
  // spectrum read from the same output.
  fftw_plan plan = fftw_plan_dft_r2c_1d(n, in.get(), out.get(), FFTW_ESTIMATE);
  std::vector<double> window;
  if (layout.hann) {
    window.resize(static_cast<std::size_t>(layout.frame_samples));
    for (std::size_t i = 0; i < window.size(); ++i) {
      window[i] =
          0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / layout.frame_samples);
    }
  }
  for (int f = 0; f < map.frames; ++f) {
    const float* frame =
        samples.data() + static_cast<long>(f) * layout.hop_samples;
    // FFTW's allocation is not cleared, and the padding after the frame must be zero.
    std::fill(in.get(), in.get() + n, 0.0);
    std::copy(frame, frame + layout.frame_samples, in.get());
    for (std::size_t i = 0; i < window.size(); ++i) in.get()[i] *= window[i];
    fftw_execute(plan);
    float* row = map.power.data() + static_cast<std::size_t>(f) * map.bins;
    for (int b = 0; b < map.bins; ++b) {
      const fftw_complex& x = out.get()[map.first_bin + b];
      row[b] = static_cast<float>(x[0] * x[0] + x[1] * x[1]);
    }
  }
  fftw_destroy_plan(plan);

  // The noise floor (median / ln 2): a signal present in under half the
  // frames leaves it alone. A file without noise would have a floor of rounding
  // errors, over which every sidelobe of a tone stood out: the floor is kept no
  // lower than 60 dB under the strongest bin.
  const float peak = *std::max_element(map.power.begin(), map.power.end());
  // The peak is taken before any scaling, so each bin's floor is held against the same limit
  // though the map is scaled in place.
  const auto floor_of = [&](std::vector<float> values) {
    return std::max(NoiseFloor(std::move(values)), 1e-6 * peak);
  };
  // With no power at all the floor would be 0 and the scale infinite; the map stays all zeros.
  if (peak <= 0) return map;
  if (!layout.floor_per_bin) {
    // A hundred thousand cells or so give the median to well under 1 %.
    std::vector<float> some;
    // For example, 250000 cells give a stride of 3 and 83334 values.
    const std::size_t stride = map.power.size() / 100000 + 1;
    for (std::size_t i = 0; i < map.power.size(); i += stride) {
      some.push_back(map.power[i]);
    }
    const auto scale = static_cast<float>(1.0 / floor_of(std::move(some)));
    for (float& p : map.power) p *= scale;
    return map;
  }
  std::vector<float> column(static_cast<std::size_t>(map.frames));
  for (int b = 0; b < map.bins; ++b) {
    for (int f = 0; f < map.frames; ++f) column[f] = map.At(f, b);
    // The column is passed as a copy, not moved, because the next bin fills it again at the same
    // size.
    const auto scale = static_cast<float>(1.0 / floor_of(column));
    for (int f = 0; f < map.frames; ++f) {
      map.power[static_cast<std::size_t>(f) * map.bins + b] *= scale;
    }
  }
  return map;
}

}  // namespace beaconbench
