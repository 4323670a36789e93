// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/listen/listen_command.h"

#include <cmath>
#include <vector>

#include "beaconbench/core/options.h"

namespace beaconbench {
namespace {

// Turns the words after "listen" into a ListenCommand, or into a one-line usage error. ScanOptions
// matches words against the option table; Apply stores listen's own options, while those marked
// kCheck are collected and handed to ParseCheckCommand afterwards. Rules that tie several options
// together are tested last, once every word has been read, so the order of the words does not
// matter to them.
enum class Option {
  kHelp,
  kList,
  kDevice,
  kRate,
  kChannels,
  kStart,
  kClockOffset,
  kCheck,  // an option of check's, read by check's own reader
  kAverage,
  kLog,
  kSave,
  kSaveLimit,
};

// Several names may share one id: all of check's options carry kCheck, since they are passed on by
// name and need no case in Apply. An option added here under an id of its own needs a case there,
// or its value is dropped silently by the default branch.
constexpr OptionName kOptionNames[] = {
    {"--help", int(Option::kHelp), OptionKind::kHelp},
    {"-h", int(Option::kHelp), OptionKind::kHelp},
    {"--list", int(Option::kList)},
    {"--device", int(Option::kDevice), OptionKind::kValue},
    {"--rate", int(Option::kRate), OptionKind::kValue},
    {"--channels", int(Option::kChannels), OptionKind::kValue},
    {"--channel", int(Option::kCheck), OptionKind::kValue},
    {"--start", int(Option::kStart), OptionKind::kValue},
    {"--clock-offset", int(Option::kClockOffset), OptionKind::kValue},
    {"--mode", int(Option::kCheck), OptionKind::kValue},
    {"--submode", int(Option::kCheck), OptionKind::kValue},
    {"--freq", int(Option::kCheck), OptionKind::kValue},
    {"--tolerance", int(Option::kCheck), OptionKind::kValue},
    {"--dial", int(Option::kCheck), OptionKind::kValue},
    {"--ref-tone", int(Option::kCheck), OptionKind::kValue},
    {"--up-tone", int(Option::kCheck), OptionKind::kValue},
    {"--down-tone", int(Option::kCheck), OptionKind::kValue},
    {"--expect", int(Option::kCheck), OptionKind::kValue},
    {"--average", int(Option::kAverage), OptionKind::kValue},
    {"--log", int(Option::kLog), OptionKind::kValue},
    {"--save", int(Option::kSave), OptionKind::kValue},
    {"--save-limit", int(Option::kSaveLimit), OptionKind::kValue},
};

// Checks one value and stores it in the command. Returns the error line, or an empty string when
// the value was taken; a refused value leaves its field unchanged.
std::string Apply(ListenCommand& command, Option option, std::string_view name,
                  std::string_view value) {
  switch (option) {
    case Option::kList:
      command.action = ListenAction::kList;
      return {};
    case Option::kDevice:
      if (value.empty()) return std::string(name) + " needs a device's name";
      command.device = value;
      return {};
    case Option::kRate: {
      const std::optional<double> rate = ReadDecimal(value);
      // Only these four exact values pass, so the cast to int below loses nothing.
      if (!rate || (*rate != 11025 && *rate != 12000 && *rate != 44100 &&
                    *rate != 48000)) {
        return Quoted(name, value) +
               " is no rate listen reads; use 11025, 12000, 44100 or 48000";
      }
      command.raw_rate = static_cast<int>(*rate);
      return {};
    }
    case Option::kChannels:
      // Compared as text, so "01" or "2.0" is refused, and the single digit left can be converted
      // by subtracting '0'.
      if (value != "1" && value != "2") {
        return Quoted(name, value) + " names no channel count; use 1 or 2";
      }
      command.raw_channels = value[0] - '0';
      return {};
    case Option::kStart:
      return ReadStart(name, value, command.start_utc);
    case Option::kClockOffset: {
      const std::optional<double> seconds = ReadDecimal(value);
      // Up to a day either way is accepted, the limit of 86400 s included.
      if (!seconds || std::abs(*seconds) > 86400) {
        return Quoted(name, value) + " is not a number of seconds";
      }
      command.clock_offset_s = *seconds;
      return {};
    }
    case Option::kAverage: {
      const std::optional<double> n = ReadDecimal(value);
      // The comparison with floor refuses fractions such as 2.5. As 2 is the least accepted, an
      // average_minutes of 0 can only mean that the option was not given.
      if (!n || *n != std::floor(*n) || *n < 2 || *n > 60) {
        return Quoted(name, value) + " is no count of minutes; use 2 to 60";
      }
      command.average_minutes = static_cast<int>(*n);
      return {};
    }
    case Option::kLog:
    case Option::kSave:
      // An empty name is refused here, so a log or save that is set always holds some text.
      if (value.empty()) return std::string(name) + " needs a name";
      (option == Option::kLog ? command.log : command.save) =
          std::string(value);
      return {};
    case Option::kSaveLimit: {
      const std::optional<double> mb = ReadDecimal(value);
      if (!mb || *mb <= 0) {
        return Quoted(name, value) + " is not a number of megabytes";
      }
      command.save_limit_mb = *mb;
      return {};
    }
    default:
      return {};
  }
}

}  // namespace

ListenCommand ParseListenCommand(std::span<const std::string_view> words) {
  ListenCommand command;
  // Marks the command as a usage error and returns a copy of it, so that each refusal below is a
  // single return statement.
  const auto fail = [&command](std::string error) {
    command.action = ListenAction::kUsageError;
    command.error = std::move(error);
    return command;
  };
  // The decoder's options are check's, read as check reads them (its
  // band, its notes), with --minute: listen's windows are UTC minutes.
  std::vector<std::string> check_words;
  const ScanResult scan = ScanOptions(
      words, kOptionNames,
      [&](const OptionName& entry, std::string_view value) {
        const auto option = static_cast<Option>(entry.id);
        if (option == Option::kCheck) {
          // Name and value go in as two separate words, copied into strings that check_words owns.
          check_words.insert(check_words.end(),
                             {std::string(entry.name), std::string(value)});
          return std::string();
        }
        return Apply(command, option, entry.name, value);
      },
      [&](std::string_view word) {
        // The only word accepted outside the options is "-".
        if (word != "-") {
          return "'" + Printable(word) +
                 "' is no input; give - for standard input or --device NAME";
        }
        command.from_stdin = true;
        return std::string();
      });
  // Help is looked at before the scan's error and before check's options are parsed, so neither
  // can turn a recognised request for help into a refusal.
  if (scan.help) {
    command.action = ListenAction::kHelp;
    return command;
  }
  if (!scan.error.empty()) return fail(scan.error);
  // This tail is added with --device too: check's reader is given "-" as its input whichever input
  // listen uses.
  check_words.insert(check_words.end(), {"--minute", "--", "-"});
  // The views are taken only after the last insertion, because a growing vector moves its strings
  // and would leave earlier views dangling.
  const std::vector<std::string_view> check_view(check_words.begin(),
                                                 check_words.end());
  command.check = ParseCheckCommand(check_view);
  if (command.check.action == CheckAction::kUsageError) {
    return fail(command.check.error);
  }
  // Placed after check's options, so a bad one is refused even with --list, but before the input
  // rules, since listing cards needs no input.
  if (command.action == ListenAction::kList) return command;
  // The two sides are equal when both inputs are given or when neither is; from_stdin then tells
  // which message fits.
  if (command.from_stdin == !command.device.empty()) {
    return fail(command.from_stdin
                    ? "- and --device are two inputs; give one"
                    : "no input: give - for standard input or --device NAME");
  }
  if (!command.from_stdin && command.start_utc) {
    return fail("--start is for standard input; a card is heard as it sounds");
  }
  // Only a count of 2 is refused: --channels 1 equals the default and cannot be told from an
  // absent option.
  if (command.raw_channels == 2 && !(command.raw_rate && command.from_stdin)) {
    return fail("--channels is for raw input; add --rate HZ");
  }
  // Raw samples have no header, so the channel can be checked against the declared count here:
  // channel 2 with the default count of 1 is refused. For a WAV stream the count is not known at
  // this point.
  if (command.raw_rate && command.from_stdin &&
      command.check.channel > command.raw_channels) {
    return fail("--channel 2 needs --channels 2");
  }
  return command;
}

}  // namespace beaconbench
