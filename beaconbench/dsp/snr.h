// SPDX-License-Identifier: GPL-3.0-or-later
// The signal to noise ratio as WSJT-X and the simulators state it.
#ifndef BEACONBENCH_DSP_SNR_H_
#define BEACONBENCH_DSP_SNR_H_

#include <algorithm>
#include <cmath>

namespace beaconbench {

// The bandwidth of the noise an SNR is stated in: the signal's power over
// the noise power in 2500 Hz.
inline constexpr double SnrBandwidthHz = 2500;

// The SNR in 2500 Hz of tones whose power, measured in symbols of
// symbol_seconds, is mean_power in units of the noise in one bin of
// 1 / symbol_seconds Hz (noise alone: 1): the tone's own power is
// mean_power - 1 noise bins, and 2500 Hz hold 2500 * symbol_seconds
// bins. A tone of under a thousandth of a bin's noise counts as that
// much, so that noise alone gives a number, not minus infinity.
inline double SnrIn2500Hz(double mean_power, double symbol_seconds) {
  const double excess = std::max(mean_power - 1, 1e-3);
  return 10 * std::log10(excess / (SnrBandwidthHz * symbol_seconds));
}

}  // namespace beaconbench

#endif  // BEACONBENCH_DSP_SNR_H_
