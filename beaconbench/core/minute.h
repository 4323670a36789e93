// SPDX-License-Identifier: GPL-3.0-or-later
// What a beacon sends in its minute, as a track of tones.
#ifndef BEACONBENCH_CORE_MINUTE_H_
#define BEACONBENCH_CORE_MINUTE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "beaconbench/core/beacon_tones.h"
#include "beaconbench/core/synthesis.h"

namespace beaconbench {

inline constexpr double MinuteSeconds = 60;
// The CW identification's speed, and the pauses around it.
inline constexpr double CwWordsPerMinute = 12;
inline constexpr double PauseAfterCwSeconds = 0.5;
inline constexpr double CarrierEndSeconds = 59.5;

// Where the data transmission starts in the minute: PI4 beacons at second
// 0, JT4 at second 1, where WSJT-X looks for it.
double TransmissionStart(Mode mode);

struct MinuteRequest {
  Mode mode = Mode::kPi4;
  std::vector<std::uint8_t> symbols{};
  corvane::TonePlan tones_hz{};
  // The whole minute: data, pause to the next whole second, the CW
  // identification, a pause, the carrier to CarrierEndSeconds, silence.
  // Otherwise the data transmission alone.
  bool sequence = true;
  std::string cw{};  // sendable text (FirstUnsendable), for the sequence
  // Seconds everything starts later (earlier when negative); what falls
  // outside the sound is cut off.
  double dt_s = 0;
};

struct MinutePlan {
  ToneTrack track;
  double seconds = 0;  // of the whole sound
  // Set when the CW identification does not fit before the carrier's end
  // and was cut there; the user is told.
  bool cw_cut = false;
};

// The sequence lasts the minute; the data transmission alone ends with
// its last symbol (no earlier than the start of the sound).
MinutePlan PlanMinute(const MinuteRequest& request);

}  // namespace beaconbench

#endif  // BEACONBENCH_CORE_MINUTE_H_
