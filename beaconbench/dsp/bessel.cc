// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/dsp/bessel.h"

#include <cmath>

namespace beaconbench {

double LogBesselI0(double x) {
  // Abramowitz and Stegun 9.8.1 and 9.8.2, each within 2e-7 of I0 (or of
  // sqrt(x) e^-x I0 above 3.75): a few products, where the library's
  // series takes many.
  x = std::abs(x);
  if (x < 3.75) {
    const double t = x / 3.75 * (x / 3.75);
    return std::log(
        1 +
        t * (3.5156229 +
             t * (3.0899424 +
                  t * (1.2067492 +
                       t * (0.2659732 + t * (0.0360768 + t * 0.0045813))))));
  }
  const double t = 3.75 / x;
  const double scaled =
      0.39894228 +
      t * (0.01328592 +
           t * (0.00225319 +
                t * (-0.00157565 +
                     t * (0.00916281 +
                          t * (-0.02057706 +
                               t * (0.02635537 +
                                    t * (-0.01647633 + t * 0.00392377)))))));
  return x - 0.5 * std::log(x) + std::log(scaled);
}

}  // namespace beaconbench
