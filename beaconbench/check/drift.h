// SPDX-License-Identifier: GPL-3.0-or-later
// How a beacon that is not locked drifts: every tone moves linearly in
// time, by a rate in Hz a second from the transmission's start, the same
// for the decoder and for --expect.
#ifndef BEACONBENCH_CHECK_DRIFT_H_
#define BEACONBENCH_CHECK_DRIFT_H_

namespace beaconbench {

// How far, in Hz a minute: tens at 10 GHz, and a margin.
inline constexpr double kMaxDriftHzPerMinute = 200;

// How far a tone has moved `seconds` after the transmission's start.
inline double DriftOffsetHz(double drift_hz_per_s, double seconds) {
  return drift_hz_per_s * seconds;
}

}  // namespace beaconbench

#endif  // BEACONBENCH_CHECK_DRIFT_H_
