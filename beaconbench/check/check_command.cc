// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/check/check_command.h"

#include "beaconbench/core/options.h"

namespace beaconbench {
namespace {

enum class Option {
  kHelp,
  kMinute,
  kMode,
  kSubmode,
  kChannel,
  kFreq,
  kTolerance,
  kExpect,
  kPlot,
  kFormat,
};

constexpr OptionName kOptionNames[] = {
    {"--help", int(Option::kHelp), OptionKind::kHelp},
    {"-h", int(Option::kHelp), OptionKind::kHelp},
    {"--minute", int(Option::kMinute)},
    {"--mode", int(Option::kMode), OptionKind::kValue},
    {"--submode", int(Option::kSubmode), OptionKind::kValue},
    {"--channel", int(Option::kChannel), OptionKind::kValue},
    {"--freq", int(Option::kFreq), OptionKind::kValue},
    {"--tolerance", int(Option::kTolerance), OptionKind::kValue},
    {"--expect", int(Option::kExpect), OptionKind::kValue},
    {"--plot", int(Option::kPlot), OptionKind::kValue},
    {"--format", int(Option::kFormat), OptionKind::kValue},
};

// Sets one option of `command` from its value; returns the usage error,
// or empty.
std::string Apply(CheckCommand& command, Option option, std::string_view name,
                  std::string_view value) {
  switch (option) {
    case Option::kMinute:
      command.minute = true;
      return {};
    case Option::kMode:
      return ReadMode(name, value, command.mode);
    case Option::kSubmode:
      return ReadSubmode(name, value, command.submode);
    case Option::kChannel:
      if (value != "1" && value != "2") {
        return Quoted(name, value) + " names no channel; use 1 or 2";
      }
      command.channel = value[0] - '0';
      return {};
    case Option::kFreq:
    case Option::kTolerance: {
      const std::optional<double> hz = ReadDecimal(value);
      if (!hz) return Quoted(name, value) + " is not a number";
      if (option == Option::kFreq) {
        if (*hz < 0 || *hz > 6000) {
          return Quoted(name, value) + " is outside the sound's 0 to 6000 Hz";
        }
        command.freq_hz = *hz;
      } else {
        if (*hz < 0 || *hz > 6000) {
          return Quoted(name, value) + " is outside 0 to 6000 Hz";
        }
        command.tolerance_hz = *hz;
      }
      return {};
    }
    case Option::kExpect:
      command.expect = std::string(value);
      return {};
    case Option::kPlot:
      if (value.empty()) return std::string(name) + " needs a file name";
      command.plot = std::string(value);
      return {};
    case Option::kFormat:
      if (value == "text") {
        command.format = ReportFormat::kText;
      } else if (value == "json") {
        command.format = ReportFormat::kJson;
      } else {
        return Quoted(name, value) + " names no format; use text or json";
      }
      return {};
    default:
      return {};
  }
}

}  // namespace

CheckCommand ParseCheckCommand(std::span<const std::string_view> words) {
  CheckCommand command;
  bool submode_given = false;
  bool tolerance_given = false;
  bool file_given = false;
  const auto fail = [&command](std::string error) {
    command.action = CheckAction::kUsageError;
    command.error = std::move(error);
    return command;
  };
  const ScanResult scan = ScanOptions(
      words, kOptionNames,
      [&](const OptionName& entry, std::string_view value) {
        const auto option = static_cast<Option>(entry.id);
        submode_given = submode_given || option == Option::kSubmode;
        tolerance_given = tolerance_given || option == Option::kTolerance;
        return Apply(command, option, entry.name, value);
      },
      [&](std::string_view word) {
        if (file_given) {
          return "one FILE only; '" + Printable(command.file) + "' and '" +
                 Printable(word) + "' are two";
        }
        command.file = word;
        file_given = true;
        return std::string();
      });
  if (scan.help) {
    command.action = CheckAction::kHelp;
    return command;
  }
  if (!scan.error.empty()) return fail(scan.error);
  if (!file_given) return fail("no FILE: give the recording to check");
  if (submode_given && command.mode != Mode::kJt4) {
    return fail("--submode is JT4's; add --mode jt4");
  }
  if (tolerance_given && !command.freq_hz) {
    return fail("--tolerance is the reach of --freq; add --freq HZ");
  }
  return command;
}

}  // namespace beaconbench
