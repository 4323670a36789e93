// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/check/check_command.h"

#include "beaconbench/core/options.h"

namespace beaconbench {
namespace {

enum class Option {
  kHelp,
  kMinute,
  // The options from here on each take a value.
  kMode,
  kSubmode,
  kChannel,
  kFreq,
  kTolerance,
  kExpect,
  kPlot,
  kFormat,
};

struct OptionName {
  std::string_view name;
  Option option;
};

constexpr OptionName kOptionNames[] = {
    {"--help", Option::kHelp},       {"-h", Option::kHelp},
    {"--minute", Option::kMinute},   {"--mode", Option::kMode},
    {"--submode", Option::kSubmode}, {"--channel", Option::kChannel},
    {"--freq", Option::kFreq},       {"--tolerance", Option::kTolerance},
    {"--expect", Option::kExpect},   {"--plot", Option::kPlot},
    {"--format", Option::kFormat},
};

std::string Quoted(std::string_view name, std::string_view value) {
  return std::string(name) + " '" + std::string(value) + "'";
}

// Sets one option of `command` from its value; returns the usage error,
// or empty.
std::string Apply(CheckCommand& command, Option option, std::string_view name,
                  std::string_view value) {
  switch (option) {
    case Option::kMode:
      if (SameLetters(value, "pi4")) {
        command.mode = Mode::kPi4;
      } else if (SameLetters(value, "jt4")) {
        command.mode = Mode::kJt4;
      } else {
        return Quoted(name, value) + " names no mode; use pi4 or jt4";
      }
      return {};
    case Option::kSubmode: {
      const char letter = value.size() == 1 ? value[0] & ~0x20 : 0;
      if (letter < 'A' || letter > 'G') {
        return Quoted(name, value) + " names no JT4 submode; use A to G";
      }
      command.submode = letter;
      return {};
    }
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
  bool options_end = false;
  for (std::size_t k = 0; k < words.size(); ++k) {
    const std::string_view word = words[k];
    if (options_end || !word.starts_with('-') || word == "-") {
      if (file_given) {
        return fail("one FILE only; '" + command.file + "' and '" +
                    std::string(word) + "' are two");
      }
      command.file = word;
      file_given = true;
      continue;
    }
    if (word == "--") {
      options_end = true;
      continue;
    }
    const std::size_t equals =
        word.starts_with("--") ? word.find('=') : std::string_view::npos;
    const std::string_view name = word.substr(0, equals);
    const OptionName* found = nullptr;
    for (const OptionName& entry : kOptionNames) {
      if (entry.name == name) found = &entry;
    }
    if (found == nullptr) {
      return fail("unknown option '" + std::string(name) + "'");
    }
    const bool takes_value = found->option >= Option::kMode;
    std::string_view value;
    if (equals != std::string_view::npos) {
      if (!takes_value) return fail(std::string(name) + " takes no value");
      value = word.substr(equals + 1);
    } else if (takes_value) {
      if (k + 1 == words.size()) {
        return fail(std::string(name) + " needs a value");
      }
      value = words[++k];
    }
    if (found->option == Option::kHelp) {
      command.action = CheckAction::kHelp;
      return command;
    }
    if (found->option == Option::kMinute) {
      command.minute = true;
      continue;
    }
    submode_given = submode_given || found->option == Option::kSubmode;
    tolerance_given = tolerance_given || found->option == Option::kTolerance;
    if (std::string error = Apply(command, found->option, name, value);
        !error.empty()) {
      return fail(std::move(error));
    }
  }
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
