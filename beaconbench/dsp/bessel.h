// SPDX-License-Identifier: GPL-3.0-or-later
// The modified Bessel function I0, whose logarithm is the soft bits' of a
// tone received in noise at an unknown phase.
#ifndef BEACONBENCH_DSP_BESSEL_H_
#define BEACONBENCH_DSP_BESSEL_H_

namespace beaconbench {

// ln I0(x) to within 1e-6, without overflow for large x (where I0 grows
// as e^x).
double LogBesselI0(double x);

}  // namespace beaconbench

#endif  // BEACONBENCH_DSP_BESSEL_H_
