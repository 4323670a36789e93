// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/sound/sound_command.h"

#include <charconv>

#include "beaconbench/beacon/morse.h"
#include "beaconbench/core/options.h"

namespace beaconbench {
namespace {

// Reads the words of the sound subcommand into a SoundCommand and refuses combinations that
// contradict each other. ParseSoundCommand gives ScanOptions two callbacks: one passes an option
// to Apply, which stores its value or returns an error text, the other adds a word to the message.
// Rules that involve several options wait until the scan is over, because options may come in any
// order. Some of them need to know whether an option was given at all, which locals and optional
// fields record. The enumerators tie the rows of OptionNames to the cases of Apply.
enum class Option {
  kHelp,
  kSequence,
  kNoSequence,
  kRef800,
  kMode,
  kSubmode,
  kRefTone,
  kUpTone,
  kDownTone,
  kCw,
  kCwWpm,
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
  kRefMultiplier,
};

// Two spellings can share an id, as --output and -o do. A new option needs an enumerator, a row
// here and a case in Apply, whose default accepts an id without storing anything.
constexpr OptionName OptionNames[] = {
    {"--help", int(Option::kHelp), OptionKind::kHelp},
    {"-h", int(Option::kHelp), OptionKind::kHelp},
    {"--sequence", int(Option::kSequence)},
    {"--no-sequence", int(Option::kNoSequence)},
    {"--ref800", int(Option::kRef800)},
    {"--mode", int(Option::kMode), OptionKind::kValue},
    {"--submode", int(Option::kSubmode), OptionKind::kValue},
    {"--ref-tone", int(Option::kRefTone), OptionKind::kValue},
    {"--up-tone", int(Option::kUpTone), OptionKind::kValue},
    {"--down-tone", int(Option::kDownTone), OptionKind::kValue},
    {"--cw", int(Option::kCw), OptionKind::kValue},
    {"--cw-wpm", int(Option::kCwWpm), OptionKind::kValue},
    {"--snr", int(Option::kSnr), OptionKind::kValue},
    {"--seed", int(Option::kSeed), OptionKind::kValue},
    {"--offset-hz", int(Option::kOffset), OptionKind::kValue},
    {"--drift", int(Option::kDrift), OptionKind::kValue},
    {"--dt", int(Option::kDt), OptionKind::kValue},
    {"--output", int(Option::kOutput), OptionKind::kValue},
    {"-o", int(Option::kOutput), OptionKind::kValue},
    {"--dds-trace", int(Option::kDdsTrace), OptionKind::kValue},
    {"--fout", int(Option::kFout), OptionKind::kValue},
    {"--mult", int(Option::kMult), OptionKind::kValue},
    {"--fref", int(Option::kFref), OptionKind::kValue},
    {"--config", int(Option::kConfig), OptionKind::kValue},
    {"--ref-multiplier", int(Option::kRefMultiplier)},
};

// Reads a number option within [lowest, highest] into `value`; returns
// the usage error, or empty.
std::string ReadBounded(std::string_view name, std::string_view text,
                        double lowest, double highest, double& value) {
  const std::optional<double> number = ReadDecimal(text);
  if (!number) return Quoted(name, text) + " is not a number";
  // Both limits are allowed. The message cuts them to whole numbers, so limits should be whole for
  // it to be exact.
  if (*number < lowest || *number > highest) {
    return Quoted(name, text) + " is outside " + std::to_string(int(lowest)) +
           " to " + std::to_string(int(highest));
  }
  // Stored only after the checks, so a refused number leaves the caller's value as it was.
  value = *number;
  return {};
}

// Sets one option of `command` from its value; returns the usage error,
// or empty.
std::string Apply(SoundCommand& command, const OptionName& option,
                  std::string_view value, std::optional<bool>& sequence,
                  bool& submode_given) {
  const std::string_view name = option.name;
  switch (static_cast<Option>(option.id)) {
    case Option::kSequence:
      // Left unset when neither option is given, which lets ParseSoundCommand choose by mode; a
      // later option overwrites an earlier one.
      sequence = true;
      return {};
    case Option::kNoSequence:
      sequence = false;
      return {};
    case Option::kRef800:
      command.tones.ref800 = true;
      return {};
    case Option::kMode:
      return ReadMode(name, value, command.tones.mode);
    case Option::kSubmode:
      submode_given = true;
      return ReadSubmode(name, value, command.tones.submode);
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
    case Option::kCwWpm: {
      double wpm = 0;
      std::string error = ReadBounded(name, value, 5, 40, wpm);
      // Set on success alone: that cw_wpm holds a value is how ParseSoundCommand knows the option
      // was given.
      if (error.empty()) command.cw_wpm = wpm;
      return error;
    }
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
      // from_chars stops at the first character that is no digit, so \"12x\" reads as 12 with no
      // error and is caught by comparing the end. A number too large for 64 bits comes back as an
      // error code, and a minus sign is not accepted for an unsigned type.
      if (value.empty() || error != std::errc() ||
          end != value.data() + value.size()) {
        return Quoted(name, value) + " is not a whole number from 0 to " +
               std::to_string(UINT64_MAX);
      }
      command.seed = seed;
      return {};
    }
    case Option::kOffset:
      // At 12000 samples per second the limits are -6000 and 6000 Hz, half the rate either way.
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
      // An empty dds_trace means that no trace was given, so an empty name has to be refused here
      // or the option would go unnoticed.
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
    case Option::kRefMultiplier:
      command.dds.ref_multiplier = true;
      return {};
    case Option::kConfig:
      if (SameLetters(value, "direct")) {
        command.dds.config = corvane::DdsConfig::kDirect;
      } else if (SameLetters(value, "reverse")) {
        command.dds.config = corvane::DdsConfig::kReverse;
      } else {
        return Quoted(name, value) +
               " names no configuration; use direct "
               "or reverse";
      }
      return {};
    // kHelp is the one enumerator without a case; ParseSoundCommand answers help through
    // scan.help.
    default:
      return {};
  }
}

}  // namespace

// The first rule broken gives the error, so the order of the checks decides what the user is told.
// Rules shared by both kinds of sound come first, then those of a trace, which returns early, then
// those of a message.
SoundCommand ParseSoundCommand(std::span<const std::string_view> words) {
  SoundCommand command;
  std::optional<bool> sequence;
  bool submode_given = false;
  // The first of corvane's plan options given, which need --dds-trace.
  std::string_view plan_option;
  // Returns a copy of the command as far as it was filled, so after an error its other fields may
  // hold values from the command line; action has to be looked at first.
  const auto fail = [&command](std::string error) {
    command.action = SoundAction::kUsageError;
    command.error = std::move(error);
    return command;
  };
  const auto add_word = [&command](std::string_view word) {
    if (!command.message.empty()) command.message += ' ';
    command.message += word;
  };

  const ScanResult scan = ScanOptions(
      words, OptionNames,
      [&](const OptionName& option, std::string_view value) {
        const auto id = static_cast<Option>(option.id);
        // Keeps the first such option by name, so that the error about a missing --dds-trace can
        // quote it.
        if (plan_option.empty() &&
            (id == Option::kFout || id == Option::kMult ||
             id == Option::kFref || id == Option::kConfig ||
             id == Option::kRefMultiplier)) {
          plan_option = option.name;
        }
        return Apply(command, option, value, sequence, submode_given);
      },
      [&](std::string_view word) {
        add_word(word);
        return std::string();
      });
  // Looked at before scan.error, so help is shown even when the scan also reports an error.
  if (scan.help) {
    command.action = SoundAction::kHelp;
    return command;
  }
  if (!scan.error.empty()) return fail(scan.error);

  // Waits for the end of the scan because --submode may stand before the --mode jt4 that permits
  // it.
  if (submode_given && command.tones.mode != Mode::kJt4) {
    return fail("--submode is JT4's; add --mode jt4");
  }
  if (command.seed && !command.snr_db) {
    return fail("--seed sets the noise of --snr; add --snr DB");
  }
  if (!command.dds_trace.empty()) {
    if (!command.message.empty()) {
      return fail(
          "--dds-trace takes no MESSAGE: the trace holds what was "
          "sent");
    }
    // sequence is an optional, so this asks whether either option was given, not for its value:
    // --no-sequence is refused too.
    if (sequence || !command.cw.empty() || command.cw_wpm) {
      return fail(
          "--dds-trace sounds what the trace holds; --cw, --cw-wpm, "
          "--sequence and --no-sequence are for a MESSAGE");
    }
    // PlanDds sees the DdsChoice alone, so the tone options are copied into it, after the scan has
    // collected them all.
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
  // Without either option PI4 gets the whole minute and JT4 the data alone.
  command.sequence = sequence.value_or(command.tones.mode == Mode::kPi4);
  // A text of spaces alone counts as missing, just as an empty one does.
  if (command.sequence &&
      command.cw.find_first_not_of(' ') == std::string::npos) {
    return fail(
        "the minute's sequence needs --cw TEXT, the beacon's identification; "
        "or give --no-sequence");
  }
  if (!command.sequence && !command.cw.empty()) {
    return fail("--cw is sent only in the minute's sequence; add --sequence");
  }
  // An empty text gets this far only without the sequence, since the check above demands one for
  // it.
  if (command.cw_wpm && command.cw.empty()) {
    return fail("--cw-wpm is the speed of --cw; add --cw TEXT");
  }
  if (const std::optional<char> c = FirstUnsendable(command.cw)) {
    // The cast keeps bytes above 127 from turning negative where char is signed. Printable ASCII
    // is quoted as it is and other bytes are given by number: the first byte of a UTF-8 \"é\",
    // 0xC3, is reported as 195.
    const auto byte = static_cast<unsigned char>(*c);
    return fail(byte >= 0x20 && byte < 0x7f
                    ? std::string("--cw: Morse cannot send '") + *c + "'"
                    : "--cw: Morse cannot send the byte " +
                          std::to_string(byte));
  }
  return command;
}

}  // namespace beaconbench
