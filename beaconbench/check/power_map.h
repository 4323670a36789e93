// SPDX-License-Identifier: GPL-3.0-or-later
// A recording's power spectrum over time, normalised to its noise floor:
// the map the diagnosis searches for an expected pattern and the
// waterfall draws.
#ifndef BEACONBENCH_CHECK_POWER_MAP_H_
#define BEACONBENCH_CHECK_POWER_MAP_H_

#include <cstddef>
#include <span>
#include <vector>

namespace beaconbench {

struct PowerMapLayout {
  int frame_samples = 0;  // each frame's length
  int hop_samples = 0;    // start of frame f is f * hop_samples
  int padding = 1;        // the FFT is padding * frame_samples long
  double low_hz = 0;      // the map keeps the bins from low_hz
  double high_hz = 0;     // to high_hz, both included
  // The noise floor of each bin on its own (a receiver's passband is not
  // flat), or one for the whole map (a tone lasting over half the file
  // stays visible).
  bool floor_per_bin = true;
  // A Hann window instead of the rectangle: lower sidelobes for the eye,
  // a wider main lobe for the search.
  bool hann = false;
};

struct PowerMap {
  double sample_rate = 0;
  PowerMapLayout layout;
  double bin_hz = 0;  // bin spacing: sample_rate / (padding * frame)
  int first_bin = 0;  // FFT bin of column 0
  int frames = 0;
  int bins = 0;
  // frames rows of bins values, in units of the noise floor: the median
  // of a bin over the frames (or of the whole map) scaled to the mean of
  // exponentially distributed noise power.
  std::vector<float> power;

  float At(int frame, int bin) const {
    return power[static_cast<std::size_t>(frame) * bins + bin];
  }
  double FrequencyOf(int bin) const { return (first_bin + bin) * bin_hz; }
  // The column nearest to hz (may lie outside the map).
  int BinOf(double hz) const;
  double StartOf(int frame) const {
    return frame * layout.hop_samples / sample_rate;
  }
};

PowerMap ComputePowerMap(std::span<const float> samples, double sample_rate,
                         const PowerMapLayout& layout);

}  // namespace beaconbench

#endif  // BEACONBENCH_CHECK_POWER_MAP_H_
