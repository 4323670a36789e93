// SPDX-License-Identifier: GPL-3.0-or-later
// `beaconbench sound`'s command line, whatever words arrive (the input's
// NUL bytes separate them), through to the minute's plan: a command taken
// for a run must be one the run can make a sound of, and its minute must
// be a well-formed track within the sound.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "beaconbench/beacon/morse.h"
#include "beaconbench/beacon/symbols.h"
#include "beaconbench/beacon/tones.h"
#include "beaconbench/sound/minute_plan.h"
#include "beaconbench/sound/sound_command.h"
#include "shared/testing/fuzz_check.h"

namespace beaconbench {
namespace {

using test_support::Check;

void CheckCommand(const std::vector<std::string_view>& words) {
  const SoundCommand command = ParseSoundCommand(words);
  if (command.action == SoundAction::kUsageError) {
    Check(
        !command.error.empty() && command.error.find('\n') == std::string::npos,
        "a usage error is one line");
    return;
  }
  if (command.action != SoundAction::kRun) return;
  if (!command.dds_trace.empty()) {
    // A trace holds what was sent: no message and no CW of its own.
    Check(command.message.empty() && command.cw.empty(),
          "a DDS trace's run has no message and no CW");
    return;
  }
  Check(!command.message.empty(), "a run has a message");
  Check(!FirstUnsendable(command.cw), "a run's CW can be sent");
  Check(!command.sequence || !KeyText(command.cw).empty(),
        "the sequence has a CW identification");
  Check(!command.snr_db || std::fabs(*command.snr_db) <= 60, "SNR in range");
  Check(std::fabs(command.dt_s) <= 60, "DT in range");

  const BeaconTones tones = PlanBeaconTones(command.tones);
  if (!tones.error.empty()) return;
  const BeaconSymbols encoded =
      EncodeBeacon(command.tones.mode, command.message);
  if (!encoded.error.empty()) return;
  for (const std::uint8_t symbol : encoded.symbols) {
    Check(symbol < 4, "a symbol names a data tone");
  }
  const MinutePlan plan = PlanMinute({.mode = command.tones.mode,
                                      .symbols = encoded.symbols,
                                      .tones_hz = tones.hz,
                                      .sequence = command.sequence,
                                      .cw = command.cw,
                                      .dt_s = command.dt_s});
  Check(plan.seconds >= 0 && plan.seconds <= MinuteSeconds + 60,
        "the sound lasts at most two minutes");
  double previous_end = -1e9;
  for (const ToneStep& step : plan.track) {
    Check(step.seconds > 0, "a step lasts");
    Check(step.start_s >= previous_end - 1e-9, "steps in order, apart");
    Check(step.start_s + step.seconds > 0, "a step reaches into the sound");
    Check(step.start_s + step.seconds <= plan.seconds + 1e-9,
          "a step ends within the sound");
    previous_end = step.start_s + step.seconds;
  }
}

}  // namespace
}  // namespace beaconbench

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  beaconbench::CheckCommand(test_support::WordsOf(data, size));
  return 0;
}
