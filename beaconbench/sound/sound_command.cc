// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/sound/sound_command.h"

#include <charconv>

#include "beaconbench/beacon/morse.h"
#include "beaconbench/core/options.h"

namespace beaconbench {
namespace {

enum class Option {
  kHelp,
  kSequence,
  kNoSequence,
  kRef800,
  // The options from here on each take a value.
  kMode,
  kSubmode,
  kRefTone,
  kUpTone,
  kDownTone,
  kCw,
  kSnr,
  kSeed,
  kOffset,
  kDrift,
  kDt,
  kOutput,
  kDdsTrace,
  kFout,
  kMult,
  kFref,
  kConfig,
};

struct OptionName {
  std::string_view name;
  Option option;
};

constexpr OptionName OptionNames[] = {
    {"--help", Option::kHelp},
    {"-h", Option::kHelp},
    {"--sequence", Option::kSequence},
    {"--no-sequence", Option::kNoSequence},
    {"--ref800", Option::kRef800},
    {"--mode", Option::kMode},
    {"--submode", Option::kSubmode},
    {"--ref-tone", Option::kRefTone},
    {"--up-tone", Option::kUpTone},
    {"--down-tone", Option::kDownTone},
    {"--cw", Option::kCw},
    {"--snr", Option::kSnr},
    {"--seed", Option::kSeed},
    {"--offset-hz", Option::kOffset},
    {"--drift", Option::kDrift},
    {"--dt", Option::kDt},
    {"--output", Option::kOutput},
    {"-o", Option::kOutput},
    {"--dds-trace", Option::kDdsTrace},
    {"--fout", Option::kFout},
    {"--mult", Option::kMult},
    {"--fref", Option::kFref},
    {"--config", Option::kConfig},
};

const OptionName* FindOption(std::string_view name) {
  for (const OptionName& entry : OptionNames) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

// The text for a message line: a control character would break the line
// or work on the terminal, so each shows as '?'.
std::string Printable(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return shown;
}

std::string Quoted(std::string_view name, std::string_view value) {
  return std::string(name) + " '" + Printable(value) + "'";
}

bool HoldsControlCharacter(std::string_view text) {
  return Printable(text) != text;
}

// Reads a number option within [lowest, highest] into `value`; returns
// the usage error, or empty.
std::string ReadBounded(std::string_view name, std::string_view text,
                        double lowest, double highest, double& value) {
  const std::optional<double> number = ReadDecimal(text);
  if (!number) return Quoted(name, text) + " is not a number";
  if (*number < lowest || *number > highest) {
    return Quoted(name, text) + " is outside " + std::to_string(int(lowest)) +
           " to " + std::to_string(int(highest));
  }
  value = *number;
  return {};
}

// Sets one option of `command` from its value; returns the usage error,
// or empty.
std::string Apply(SoundCommand& command, const OptionName& option,
                  std::string_view value, bool& submode_given) {
  const std::string_view name = option.name;
  switch (option.option) {
    case Option::kMode:
      if (SameLetters(value, "pi4")) {
        command.tones.mode = Mode::kPi4;
      } else if (SameLetters(value, "jt4")) {
        command.tones.mode = Mode::kJt4;
      } else {
        return Quoted(name, value) + " names no mode; use pi4 or jt4";
      }
      return {};
    case Option::kSubmode: {
      const char letter = value.size() == 1 ? value[0] & ~0x20 : 0;
      if (letter < 'A' || letter > 'G') {
        return Quoted(name, value) + " names no JT4 submode; use A to G";
      }
      command.tones.submode = letter;
      submode_given = true;
      return {};
    }
    case Option::kRefTone:
      command.tones.ref_tone = value;
      return {};
    case Option::kUpTone:
      command.tones.up_tone = value;
      return {};
    case Option::kDownTone:
      command.tones.down_tone = value;
      return {};
    case Option::kCw:
      command.cw = value;
      return {};
    case Option::kSnr: {
      double snr = 0;
      std::string error = ReadBounded(name, value, -60, 60, snr);
      if (error.empty()) command.snr_db = snr;
      return error;
    }
    case Option::kSeed: {
      std::uint64_t seed = 0;
      const auto [end, error] =
          std::from_chars(value.data(), value.data() + value.size(), seed);
      if (value.empty() || error != std::errc() ||
          end != value.data() + value.size()) {
        return Quoted(name, value) + " is not a whole number from 0 to " +
               std::to_string(UINT64_MAX);
      }
      command.seed = seed;
      return {};
    }
    case Option::kOffset:
      return ReadBounded(name, value, -SampleRate / 2, SampleRate / 2,
                         command.shift.offset_hz);
    case Option::kDrift:
      return ReadBounded(name, value, -SampleRate / 2, SampleRate / 2,
                         command.shift.drift_hz_per_minute);
    case Option::kDt:
      return ReadBounded(name, value, -60, 60, command.dt_s);
    case Option::kOutput:
      if (value.empty()) return std::string(name) + " needs a file name";
      command.output = value;
      return {};
    case Option::kDdsTrace:
      if (value.empty()) return std::string(name) + " needs a file name";
      command.dds_trace = value;
      return {};
    case Option::kFout:
      command.dds.fout_mhz = value;
      return {};
    case Option::kMult:
      command.dds.mult = value;
      return {};
    case Option::kFref:
      command.dds.fref_mhz = value;
      return {};
    case Option::kConfig:
      if (SameLetters(value, "direct")) {
        command.dds.config = corvane::DdsConfig::kDirect;
      } else if (SameLetters(value, "reverse")) {
        command.dds.config = corvane::DdsConfig::kReverse;
      } else {
        return Quoted(name, value) + " names no configuration; use direct "
                                     "or reverse";
      }
      return {};
    default:
      return {};
  }
}

}  // namespace

SoundCommand ParseSoundCommand(std::span<const std::string_view> words) {
  SoundCommand command;
  std::optional<bool> sequence;
  bool submode_given = false;
  // The first of corvane's plan options given, which need --dds-trace.
  std::string_view plan_option;
  const auto fail = [&command](std::string error) {
    command.action = SoundAction::kUsageError;
    command.error = std::move(error);
    return command;
  };
  const auto add_word = [&command](std::string_view word) {
    if (!command.message.empty()) command.message += ' ';
    command.message += word;
  };

  bool options_end = false;
  for (std::size_t k = 0; k < words.size(); ++k) {
    const std::string_view word = words[k];
    if (options_end || !word.starts_with('-') || word == "-") {
      add_word(word);
      continue;
    }
    if (word == "--") {
      options_end = true;
      continue;
    }
    const std::size_t equals =
        word.starts_with("--") ? word.find('=') : std::string_view::npos;
    const std::string_view name = word.substr(0, equals);
    const OptionName* option = FindOption(name);
    if (option == nullptr)
      return fail("unknown option '" + Printable(name) + "'");
    const bool takes_value = option->option >= Option::kMode;
    std::string_view value;
    if (equals != std::string_view::npos) {
      if (!takes_value) return fail(std::string(name) + " takes no value");
      value = word.substr(equals + 1);
    } else if (takes_value) {
      if (k + 1 == words.size())
        return fail(std::string(name) + " needs a value");
      value = words[++k];
    }
    if (HoldsControlCharacter(value)) {
      return fail("a control character in the value of " + std::string(name));
    }
    switch (option->option) {
      case Option::kHelp:
        command.action = SoundAction::kHelp;
        return command;
      case Option::kSequence:
        sequence = true;
        break;
      case Option::kNoSequence:
        sequence = false;
        break;
      case Option::kRef800:
        command.tones.ref800 = true;
        break;
      case Option::kFout:
      case Option::kMult:
      case Option::kFref:
      case Option::kConfig:
        if (plan_option.empty()) plan_option = option->name;
        [[fallthrough]];
      default:
        if (std::string error = Apply(command, *option, value, submode_given);
            !error.empty()) {
          return fail(std::move(error));
        }
    }
  }

  if (submode_given && command.tones.mode != Mode::kJt4) {
    return fail("--submode is JT4's; add --mode jt4");
  }
  if (command.seed && !command.snr_db) {
    return fail("--seed sets the noise of --snr; add --snr DB");
  }
  if (!command.dds_trace.empty()) {
    if (!command.message.empty()) {
      return fail("--dds-trace takes no MESSAGE: the trace holds what was "
                  "sent");
    }
    if (sequence || !command.cw.empty()) {
      return fail("--dds-trace sounds what the trace holds; --cw, "
                  "--sequence and --no-sequence are for a MESSAGE");
    }
    command.dds.tones = command.tones;
    return command;
  }
  if (!plan_option.empty()) {
    return fail(std::string(plan_option) +
                " is corvane's plan of a DDS trace; add --dds-trace TRACE");
  }
  if (command.message.empty()) {
    return fail("no MESSAGE: give the text the beacon sends");
  }
  command.sequence = sequence.value_or(command.tones.mode == Mode::kPi4);
  if (command.sequence &&
      command.cw.find_first_not_of(' ') == std::string::npos) {
    return fail(
        "the minute's sequence needs --cw TEXT, the beacon's identification; "
        "or give --no-sequence");
  }
  if (!command.sequence && !command.cw.empty()) {
    return fail("--cw is sent only in the minute's sequence; add --sequence");
  }
  if (const std::optional<char> c = FirstUnsendable(command.cw)) {
    const auto byte = static_cast<unsigned char>(*c);
    return fail(byte >= 0x20 && byte < 0x7f
                    ? std::string("--cw: Morse cannot send '") + *c + "'"
                    : "--cw: Morse cannot send the byte " +
                          std::to_string(byte));
  }
  return command;
}

}  // namespace beaconbench
