// SPDX-License-Identifier: GPL-3.0-or-later
// A power map summed along straight lines: where a tone that drifts
// linearly holds its power.
#ifndef BEACONBENCH_DSP_LINE_SUM_H_
#define BEACONBENCH_DSP_LINE_SUM_H_

#include <vector>

#include "beaconbench/dsp/power_map.h"

namespace beaconbench {

// For each column b of the map, the sum of its powers along the line
// through b at frame `centre_frame` that moves by `bins_per_frame`:
//   L(b) = sum over frames f of P(f, b + round(bins_per_frame (f - centre)))
// A tone drifting at that rate through column b at the centre sums into
// L(b) whole; cells the line leaves the map at count as nothing.
std::vector<float> LineSums(const PowerMap& map, double bins_per_frame,
                            double centre_frame);

}  // namespace beaconbench

#endif  // BEACONBENCH_DSP_LINE_SUM_H_
