// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/dsp/tone_power.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace beaconbench {

double TonePower(std::span<const float> samples, double sample_rate,
                 double start_s, double length_s, double hz) {
  const long first = std::lround(start_s * sample_rate);
  const long end = first + std::lround(length_s * sample_rate);
  const long from = std::max(0L, first);
  const long to = std::min(static_cast<long>(samples.size()), end);
  if (from >= to) return 0;
  const double step = -2 * std::numbers::pi * hz / sample_rate;
  // Four rotations, each for every fourth sample and turning four steps
  // at a time, so that the products of one do not wait on another's: a
  // quarter of the time of one rotation, which is most of the time of
  // --expect and of the measurements. They run in double precision; over
  // the longest span their error stays far below any recording's noise.
  constexpr int kLanes = 4;
  const double turn_re = std::cos(kLanes * step);
  const double turn_im = std::sin(kLanes * step);
  double re[kLanes], im[kLanes], sum_re[kLanes] = {}, sum_im[kLanes] = {};
  for (int k = 0; k < kLanes; ++k) {
    re[k] = std::cos(step * (from - first + k));
    im[k] = std::sin(step * (from - first + k));
  }
  const float* x = samples.data();
  long n = from;
  for (; n + kLanes <= to; n += kLanes) {
    for (int k = 0; k < kLanes; ++k) {
      sum_re[k] += x[n + k] * re[k];
      sum_im[k] += x[n + k] * im[k];
      const double r = re[k] * turn_re - im[k] * turn_im;
      im[k] = re[k] * turn_im + im[k] * turn_re;
      re[k] = r;
    }
  }
  double total_re = 0, total_im = 0;
  for (int k = 0; k < kLanes; ++k) {
    if (n + k < to) {
      total_re += x[n + k] * re[k];
      total_im += x[n + k] * im[k];
    }
    total_re += sum_re[k];
    total_im += sum_im[k];
  }
  return total_re * total_re + total_im * total_im;
}

}  // namespace beaconbench
