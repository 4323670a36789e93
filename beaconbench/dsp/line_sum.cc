// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/dsp/line_sum.h"

#include <algorithm>
#include <cmath>

namespace beaconbench {

std::vector<float> LineSums(const PowerMap& map, double bins_per_frame,
                            double centre_frame) {
  std::vector<float> sums(static_cast<std::size_t>(map.bins), 0.0f);
  for (int f = 0; f < map.frames; ++f) {
    const int shift =
        static_cast<int>(std::lround(bins_per_frame * (f - centre_frame)));
    // The columns b whose line lies in the map at this frame.
    const int low = std::max(0, -shift);
    const int high = std::min(map.bins, map.bins - shift);
    const float* row = &map.power[static_cast<std::size_t>(f) * map.bins];
    for (int b = low; b < high; ++b) sums[b] += row[b + shift];
  }
  return sums;
}

}  // namespace beaconbench
