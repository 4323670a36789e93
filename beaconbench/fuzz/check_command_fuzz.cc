// SPDX-License-Identifier: GPL-3.0-or-later
// `beaconbench check`'s command line, whatever words arrive (the input's
// NUL bytes separate them): a usage error is one line that echoes no
// control character, and a command taken for a run is one the run can
// carry out.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "beaconbench/check/check_command.h"
#include "shared/testing/fuzz_check.h"

namespace beaconbench {
namespace {

using test_support::Check;

bool HoldsControlCharacter(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
  }
  return false;
}

void CheckWords(const std::vector<std::string_view>& words) {
  const CheckCommand command = ParseCheckCommand(words);
  if (command.action == CheckAction::kUsageError) {
    Check(!command.error.empty(), "a usage error says what is wrong");
    Check(!HoldsControlCharacter(command.error),
          "a usage error is one line with no control character");
    return;
  }
  if (command.action != CheckAction::kRun) return;
  Check(command.submode >= 'A' && command.submode <= 'G', "a JT4 submode");
  Check(command.mode == Mode::kJt4 || command.submode == 'A',
        "a submode only for JT4");
  Check(command.channel == 1 || command.channel == 2, "channel 1 or 2");
  Check(!command.freq_hz || (*command.freq_hz >= 0 && *command.freq_hz <= 6000),
        "--freq within the sound");
  // A tolerance reaching beyond the band is kept as given and the band
  // searched clipped to what check can search.
  Check(command.tolerance_hz >= 0, "--tolerance not below 0 Hz");
  Check(!command.freq_hz ||
            (command.min_tone0_hz >= 0 && command.max_tone0_hz <= 6000 &&
             command.min_tone0_hz <= command.max_tone0_hz),
        "the band searched within the sound");
  Check(!command.plot || !command.plot->empty(), "--plot names a file");
  Check(!command.start_utc ||
            (std::isfinite(*command.start_utc) && *command.start_utc >= 0),
        "--start a time since 1970");
}

}  // namespace
}  // namespace beaconbench

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  beaconbench::CheckWords(test_support::WordsOf(data, size));
  return 0;
}
