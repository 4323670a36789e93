// SPDX-License-Identifier: GPL-3.0-or-later
// The beacon's minute as a track of tones, for the oscillator.
#ifndef BEACONBENCH_SOUND_MINUTE_PLAN_H_
#define BEACONBENCH_SOUND_MINUTE_PLAN_H_

#include <cstdint>
#include <string>
#include <vector>

#include "beaconbench/beacon/minute.h"
#include "beaconbench/beacon/tones.h"
#include "beaconbench/sound/synthesis.h"

namespace beaconbench {

struct MinuteRequest {
  Mode mode = Mode::kPi4;
  std::vector<std::uint8_t> symbols{};
  corvane::TonePlan tones_hz{};
  // The whole minute: data, pause to the next whole second, the CW
  // identification, a pause, the carrier to CarrierEndSeconds, silence.
  // Otherwise the data transmission alone.
  bool sequence = true;
  std::string cw{};  // sendable text (FirstUnsendable), for the sequence
  double cw_wpm = CwWordsPerMinute;  // its speed, in words per minute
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

#endif  // BEACONBENCH_SOUND_MINUTE_PLAN_H_
