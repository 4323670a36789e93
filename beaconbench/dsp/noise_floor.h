// SPDX-License-Identifier: GPL-3.0-or-later
// The noise floor under a set of powers.
#ifndef BEACONBENCH_DSP_NOISE_FLOOR_H_
#define BEACONBENCH_DSP_NOISE_FLOOR_H_

#include <algorithm>
#include <numbers>
#include <vector>

namespace beaconbench {

// The mean power of noise, from powers that are mostly noise alone: the
// power of noise in one bin is exponentially distributed, whose median
// is ln 2 times its mean, so the floor is median / ln 2. The median
// ignores the few powers a signal fills (under half of them). The median
// of an even count is the upper of the middle two. 0 for no powers.
template <typename Power>
double NoiseFloor(std::vector<Power> powers) {
  if (powers.empty()) return 0;
  const auto middle = powers.begin() + powers.size() / 2;
  std::nth_element(powers.begin(), middle, powers.end());
  return *middle / std::numbers::ln2;
}

}  // namespace beaconbench

#endif  // BEACONBENCH_DSP_NOISE_FLOOR_H_
