// SPDX-License-Identifier: GPL-3.0-or-later
#include "check_run.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "check/check_command.h"
#include "check/decode.h"
#include "check/modes.h"
#include "check/recording.h"
#include "check/report.h"
#include "core/minute.h"

namespace beaconbench {
namespace {

// Turns the words of a check command into the text for stdout, the text for stderr and an exit
// status. Parsing comes first, and a usage error or a request for help returns before the
// recording is opened. After that each search range is decoded in turn, and what it yields is
// gathered into one report, written as text or JSON. Nothing is printed until the outer function
// writes the finished result, so early returns share one output path.
CheckOutput Failure(int status, const std::string& line) {
  return {status, "", "beaconbench: " + line + "\n"};
}

CheckOutput UsageError(const std::string& error) {
  CheckOutput output = Failure(2, error);
  output.err += "Try 'beaconbench check --help' for more information.\n";
  return output;
}

// Where the search looks: with --minute only around the start of each
// minute's transmission, as far early and late as WSJT-X looks.
std::vector<SearchRange> SearchRanges(const CheckCommand& command,
                                      const Recording& recording) {
  SearchRange range;
  if (command.freq_hz) {
    range.min_hz = *command.freq_hz - command.tolerance_hz;
    range.max_hz = *command.freq_hz + command.tolerance_hz;
  }
  if (!command.minute) return {range};
  std::vector<SearchRange> ranges;
  const double nominal = TransmissionStart(command.mode);
  // A recording of exactly 120 s gives minutes 0 and 1, one of 130 s also minute 2. One of no
  // length gives no range, which leaves the report empty.
  for (int minute = 0; minute * 60.0 < DurationSeconds(recording); ++minute) {
    // With a nominal start of 0, minute 1 is searched from 57.5 to 65 s.
    range.earliest_seconds = minute * 60.0 + nominal - 2.5;
    range.latest_seconds = minute * 60.0 + nominal + 5;
    ranges.push_back(range);
  }
  return ranges;
}

}  // namespace

CheckOutput Check(std::span<const std::string_view> words) {
  const CheckCommand command = ParseCheckCommand(words);
  if (command.action == CheckAction::kUsageError) {
    return UsageError(command.error);
  }
  if (command.action == CheckAction::kHelp) {
    return {0, std::string(CheckUsage), ""};
  }
  if (command.expect) return UsageError("--expect is not built in yet");
  if (command.plot) return UsageError("--plot is not built in yet");
  if (command.mode == Mode::kJt4) {
    return UsageError("JT4 is not built in yet");
  }

  const ReadRecordingResult read = ReadRecording(command.file, command.channel);
  if (!read.error.empty()) return Failure(1, read.error);
  const ModeShape shape = ShapeOf(command.mode, command.submode);
  CheckReport report;
  report.mode = command.mode;
  report.submode = command.submode;
  for (const SearchRange& range : SearchRanges(command, read.recording)) {
    for (Transmission& found : DecodeRecording(read.recording, shape, range)) {
      DecodeReport decode;
      decode.dt_seconds = found.start_seconds;
      if (command.minute) {
        const double late =
            found.start_seconds - TransmissionStart(command.mode);
        // Rounding takes off the nearest whole minute, so an early start comes out negative: with
        // a nominal start of 0, 118.8 s gives 118.8 - 120 = -1.2.
        decode.dt_seconds = late - 60 * std::round(late / 60);
      }
      decode.transmission = std::move(found);
      report.decodes.push_back(std::move(decode));
    }
  }
  return {0,
          command.format == ReportFormat::kJson ? FormatJson(report)
                                                : FormatText(report),
          ""};
}

int RunCheck(std::span<const std::string_view> words) {
  const CheckOutput output = Check(words);
  std::fwrite(output.err.data(), 1, output.err.size(), stderr);
  std::fwrite(output.out.data(), 1, output.out.size(), stdout);
  // Buffered output may fail only when flushed, so a full disk turns even a status of 0 into 1.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) return 1;
  return output.status;
}

}  // namespace beaconbench
