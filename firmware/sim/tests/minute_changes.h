// SPDX-License-Identifier: GPL-3.0-or-later
// What a simulated beacon's DDS did, as changes, against the minute that
// beaconbench plans: the one way the beacon tests (the Arduino sketch's
// and the PIC's) time a trace.
#ifndef FIRMWARE_SIM_TESTS_MINUTE_CHANGES_H_
#define FIRMWARE_SIM_TESTS_MINUTE_CHANGES_H_

#include <cmath>
#include <vector>

#include "beaconbench/sound/dds_trace_sound.h"
#include "beaconbench/sound/minute_plan.h"
#include "firmware/sim/dds_trace.h"

namespace beaconbench {

// A change of what the DDS sends: a tone (Hz of audio) or nothing.
struct Change {
  double seconds;
  bool on;
  double hz;
};

// The changes of the minute beaconbench plans.
inline std::vector<Change> IdealChanges(const MinutePlan& minute) {
  std::vector<Change> changes;
  bool on = false;
  double hz = 0, end = 0;
  for (const ToneStep& step : minute.track) {
    if (on && step.start_s > end + 1e-6) {
      changes.push_back({end, false, 0});
      on = false;
    }
    if (!on || step.hz != hz) changes.push_back({step.start_s, true, step.hz});
    on = true;
    hz = step.hz;
    end = step.start_s + step.seconds;
  }
  if (on && end < minute.seconds) changes.push_back({end, false, 0});
  return changes;
}

// The changes of the trace's loads within the minute.
inline std::vector<Change> TraceChanges(const std::vector<dds_load>& loads,
                                        const DdsPlan& plan) {
  std::vector<Change> changes;
  bool on = false;
  double hz = 0;
  for (const dds_load& load : loads) {
    if (load.seconds >= MinuteSeconds) break;
    const bool load_on = (load.control & DDS_POWER_DOWN) == 0;
    const double load_hz = load_on ? LoadAudioFrequency(plan, load) : 0;
    if (load_on == on && (!on || std::fabs(load_hz - hz) < 0.05)) continue;
    changes.push_back({load.seconds, load_on, load_hz});
    on = load_on;
    hz = load_hz;
  }
  return changes;
}

}  // namespace beaconbench

#endif  // FIRMWARE_SIM_TESTS_MINUTE_CHANGES_H_
