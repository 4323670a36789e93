// SPDX-License-Identifier: GPL-3.0-or-later
// What a beacon sends in its minute, and when: the data transmission, the
// CW identification and the carrier.
#ifndef BEACONBENCH_BEACON_MINUTE_H_
#define BEACONBENCH_BEACON_MINUTE_H_

#include "beaconbench/beacon/modes.h"

namespace beaconbench {

inline constexpr double MinuteSeconds = 60;
// The CW identification's speed, and the pauses around it.
inline constexpr double CwWordsPerMinute = 12;
inline constexpr double PauseAfterCwSeconds = 0.5;
inline constexpr double CarrierEndSeconds = 59.5;

// Where the data transmission starts in the minute: PI4 beacons at second
// 0, JT4 at second 1, where WSJT-X looks for it.
inline double TransmissionStart(Mode mode) {
  return mode == Mode::kPi4 ? 0 : 1;
}

}  // namespace beaconbench

#endif  // BEACONBENCH_BEACON_MINUTE_H_
