// SPDX-License-Identifier: GPL-3.0-or-later
// Where a peak lies between samples of a function: the vertex of a
// parabola through three samples, and the golden-section search.
#ifndef BEACONBENCH_DSP_PEAK_H_
#define BEACONBENCH_DSP_PEAK_H_

#include <algorithm>
#include <cmath>
#include <optional>

namespace beaconbench {

// The vertex of the parabola through (-1, low), (0, mid) and (1, high):
// x = (low - high) / (2 (low - 2 mid + high)), in steps from the middle
// sample, kept within [-limit, limit]; nullopt where the three do not
// bend down, so that no peak lies between them.
inline std::optional<double> ParabolicPeak(double low, double mid, double high,
                                           double limit = 0.5) {
  const double curvature = low - 2 * mid + high;
  if (curvature >= 0) return std::nullopt;
  return std::clamp(0.5 * (low - high) / curvature, -limit, limit);
}

// The x in [lo, hi] where a function with one peak there is largest, by
// golden-section search: each step keeps the part of the interval that
// holds the larger of two inner points, r = (sqrt 5 - 1) / 2 of it, so
// that the kept inner point is one of the next step's; after n steps the
// interval is r^n as wide (14 steps: 1/843).
template <typename Function>
double Maximize(double lo, double hi, Function f, int steps = 14) {
  const double r = (std::sqrt(5.0) - 1) / 2;
  double a = hi - r * (hi - lo), b = lo + r * (hi - lo);
  double fa = f(a), fb = f(b);
  for (int i = 0; i < steps; ++i) {
    if (fa < fb) {
      lo = a;
      a = b;
      fa = fb;
      b = lo + r * (hi - lo);
      fb = f(b);
    } else {
      hi = b;
      b = a;
      fb = fa;
      a = hi - r * (hi - lo);
      fa = f(a);
    }
  }
  return (lo + hi) / 2;
}

}  // namespace beaconbench

#endif  // BEACONBENCH_DSP_PEAK_H_
