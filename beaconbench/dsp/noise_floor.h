// SPDX-License-Identifier: GPL-3.0-or-later
// The noise floor under a set of powers, and the median it rests on.
#ifndef BEACONBENCH_DSP_NOISE_FLOOR_H_
#define BEACONBENCH_DSP_NOISE_FLOOR_H_

#include <algorithm>
#include <cstddef>
#include <numbers>
#include <span>
#include <vector>

namespace beaconbench {

// The median of n values: the value of rank n / 2 (of an even count the
// upper of the middle two), where nth_element would place it; 0 for
// none. Many values are not all reordered: a histogram between the least
// and the greatest finds the bucket that holds the rank (buckets keep the
// values' order), and only the values in it are ordered.
template <typename Value>
double Median(std::span<const Value> values) {
  constexpr int kBuckets = 4096;
  if (values.empty()) return 0;
  std::vector<Value> in_middle;
  std::size_t rank = values.size() / 2;
  if (values.size() < 4 * kBuckets) {
    in_middle.assign(values.begin(), values.end());
  } else {
    // One pass of min and max: minmax_element's branches cost several
    // times as much on many values.
    Value least = values[0], greatest = values[0];
    for (const Value v : values) {
      least = std::min(least, v);
      greatest = std::max(greatest, v);
    }
    if (!(greatest > least)) return least;
    const double low = least;
    const double scale = kBuckets / (double{greatest} - low);
    const auto bucket = [&](Value v) {
      return std::min(kBuckets - 1, static_cast<int>((v - low) * scale));
    };
    std::vector<std::size_t> counts(kBuckets, 0);
    for (const Value v : values) ++counts[bucket(v)];
    int middle = 0;
    while (rank >= counts[middle]) rank -= counts[middle++];
    in_middle.reserve(counts[middle]);
    for (const Value v : values) {
      if (bucket(v) == middle) in_middle.push_back(v);
    }
  }
  std::nth_element(in_middle.begin(), in_middle.begin() + rank,
                   in_middle.end());
  return in_middle[rank];
}

// The mean power of noise, from powers that are mostly noise alone: the
// power of noise in one bin is exponentially distributed, whose median
// is ln 2 times its mean, so the floor is median / ln 2. The median
// ignores the few powers a signal fills (under half of them). The median
// of an even count is the upper of the middle two. 0 for no powers.
template <typename Power>
double NoiseFloor(const std::vector<Power>& powers) {
  return Median<Power>(powers) / std::numbers::ln2;
}

}  // namespace beaconbench

#endif  // BEACONBENCH_DSP_NOISE_FLOOR_H_
