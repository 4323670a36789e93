// SPDX-License-Identifier: GPL-3.0-or-later
// A linear frequency ramp taken out of a real signal: a drifting tone
// made steady.
#ifndef BEACONBENCH_DSP_RAMP_H_
#define BEACONBENCH_DSP_RAMP_H_

#include <complex>
#include <span>
#include <vector>

namespace beaconbench {

// The analytic signal z = x + i H{x}: x's spectrum (FFTW, single
// precision; x zero-padded to a length of factors 2, 3 and 5) with the
// negative frequencies zeroed and the positive ones doubled, transformed
// back and cut to x's length. Re z = x.
std::vector<std::complex<float>> AnalyticSignal(std::span<const float> x);

// The real signal whose every frequency has moved by -hz_per_s (t - t0):
//   y(n) = Re{ z(n) e^(-i pi hz_per_s (t - t0)^2) },  t = n / rate,
// so that a tone at f + hz_per_s (t - t0) comes out steady at f.
std::vector<float> RemoveRamp(std::span<const std::complex<float>> z,
                              double rate, double hz_per_s, double t0);

}  // namespace beaconbench

#endif  // BEACONBENCH_DSP_RAMP_H_
