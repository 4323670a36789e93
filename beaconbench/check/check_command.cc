// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/check/check_command.h"

#include <algorithm>
#include <cstdio>

#include "beaconbench/beacon/modes.h"
#include "beaconbench/check/search.h"
#include "beaconbench/core/options.h"

namespace beaconbench {
namespace {

// Turns the words after "check" into a CheckCommand. ParseCheckCommand hands the option table to
// ScanOptions, whose callbacks store the file name and pass each option to Apply, which writes its
// value into the command. Rules that join several options wait until the scan has ended, because
// options may come in any order. Then the tone plan is tested and SetSearchBand narrows the
// search. Apply and SetSearchBand return an error text, empty for success, and a text that is not
// empty ends as a kUsageError command.
enum class Option {
  kHelp,
  kMinute,
  kAverage,
  kMode,
  kSubmode,
  kChannel,
  kStart,
  kFreq,
  kTolerance,
  kDial,
  kRefTone,
  kUpTone,
  kDownTone,
  kRef800,
  kExpect,
  kPlot,
  kFormat,
};

// Each id is an Option cast to int, and ParseCheckCommand casts it back. A new option needs an
// enumerator, a row here and a case in Apply; without the case, Apply's default accepts it and
// changes nothing.
constexpr OptionName kOptionNames[] = {
    {"--help", int(Option::kHelp), OptionKind::kHelp},
    {"-h", int(Option::kHelp), OptionKind::kHelp},
    {"--minute", int(Option::kMinute)},
    {"--average", int(Option::kAverage)},
    {"--mode", int(Option::kMode), OptionKind::kValue},
    {"--submode", int(Option::kSubmode), OptionKind::kValue},
    {"--channel", int(Option::kChannel), OptionKind::kValue},
    {"--start", int(Option::kStart), OptionKind::kValue},
    {"--freq", int(Option::kFreq), OptionKind::kValue},
    {"--tolerance", int(Option::kTolerance), OptionKind::kValue},
    {"--dial", int(Option::kDial), OptionKind::kValue},
    {"--ref-tone", int(Option::kRefTone), OptionKind::kValue},
    {"--up-tone", int(Option::kUpTone), OptionKind::kValue},
    {"--down-tone", int(Option::kDownTone), OptionKind::kValue},
    {"--ref800", int(Option::kRef800)},
    {"--expect", int(Option::kExpect), OptionKind::kValue},
    {"--plot", int(Option::kPlot), OptionKind::kValue},
    {"--format", int(Option::kFormat), OptionKind::kValue},
};

// Whole hertz, for messages only: comparisons use the unrounded values. snprintf cuts a huge
// number to 31 characters instead of overrunning the buffer.
std::string Hz(double hz) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", hz);
  return text;
}

// The band searched for tone 0, from --freq and --tolerance: inside the
// searchable band, and no narrower than the search's step, which would
// fall between its bins and find nothing. Returns the usage error.
std::string SetSearchBand(CheckCommand& command) {
  // Without --freq the command keeps its default limits for tone 0.
  if (!command.freq_hz) return {};
  const Band band = SearchableBand(command.mode, command.submode);
  const double freq = *command.freq_hz;
  if (freq < band.min_hz || freq > band.max_hz) {
    return "--freq " + Hz(freq) + " is outside the band check searches, " +
           "tone 0 from " + Hz(band.min_hz) + " to " + Hz(band.max_hz) +
           " Hz in " + (command.mode == Mode::kPi4 ? "PI4" : "JT4");
  }
  const double step = SearchStepHz(ShapeOf(command.mode, command.submode));
  // Widening has to come before the limits below, which are computed from tolerance_hz.
  if (command.tolerance_hz < step) {
    char text[96];
    std::snprintf(text, sizeof text,
                  "--tolerance widened to the search's step, %.2f Hz", step);
    command.notes.push_back(text);
    command.tolerance_hz = step;
  }
  // With --freq 120 and a tolerance of 50 the reach is 70 to 170 Hz, and the band's lower end
  // makes it 100 to 170. As freq itself lies in the band, the clipped range still contains it.
  command.min_tone0_hz = std::max(band.min_hz, freq - command.tolerance_hz);
  command.max_tone0_hz = std::min(band.max_hz, freq + command.tolerance_hz);
  // A limit differs from its plain sum or difference only where the band's end replaced it, so the
  // note appears just when something was clipped.
  if (command.min_tone0_hz > freq - command.tolerance_hz ||
      command.max_tone0_hz < freq + command.tolerance_hz) {
    command.notes.push_back(
        "--tolerance reaches beyond the band check searches; searching "
        "tone 0 from " +
        Hz(command.min_tone0_hz) + " to " + Hz(command.max_tone0_hz) + " Hz");
  }
  return {};
}

// Sets one option of `command` from its value; returns the usage error,
// or empty.
std::string Apply(CheckCommand& command, Option option, std::string_view name,
                  std::string_view value) {
  switch (option) {
    case Option::kMinute:
      command.minute = true;
      return {};
    case Option::kAverage:
      command.average = true;
      return {};
    case Option::kMode:
      return ReadMode(name, value, command.mode);
    case Option::kSubmode:
      return ReadSubmode(name, value, command.submode);
    case Option::kChannel:
      // Comparing the whole value first leaves exactly one digit for the subtraction below: '2' -
      // '0' is 2.
      if (value != "1" && value != "2") {
        return Quoted(name, value) + " names no channel; use 1 or 2";
      }
      command.channel = value[0] - '0';
      // Tells an explicit "--channel 1" from the default 1; CheckChannels goes on to a stereo
      // file's second channel only when this is false.
      command.channel_given = true;
      return {};
    case Option::kStart:
      return ReadStart(name, value, command.start_utc);
    case Option::kFreq:
    case Option::kTolerance: {
      const std::optional<double> hz = ReadDecimal(value);
      if (!hz) return Quoted(name, value) + " is not a number";
      // The frequency's range is not tested here, since the band depends on the mode and submode,
      // which may come later in the words.
      if (option == Option::kFreq) {
        command.freq_hz = *hz;
      } else {
        // Zero passes; SetSearchBand raises it to the search's step.
        if (*hz < 0) return Quoted(name, value) + " is below 0 Hz";
        command.tolerance_hz = *hz;
      }
      return {};
    }
    case Option::kDial: {
      const std::optional<double> mhz = ReadDecimal(value);
      if (!mhz) return Quoted(name, value) + " is not a number";
      if (*mhz <= 0 || *mhz > 300000) {
        return Quoted(name, value) + " is no receiver's dial in MHz";
      }
      command.dial_mhz = *mhz;
      return {};
    }
    // The three tones differ only in the field assigned, which the conditional picks. The value
    // goes in as given, and its errors come from PlanBeaconTones after the scan.
    case Option::kRefTone:
    case Option::kUpTone:
    case Option::kDownTone:
      (option == Option::kRefTone  ? command.tones.ref_tone
       : option == Option::kUpTone ? command.tones.up_tone
                                   : command.tones.down_tone) = value;
      command.plan_given = true;
      return {};
    case Option::kRef800:
      command.tones.ref800 = true;
      command.plan_given = true;
      return {};
    case Option::kExpect:
      // A message of spaces alone sends nothing to compare.
      if (value.find_first_not_of(' ') == std::string_view::npos) {
        return std::string(name) + " needs the message the beacon sends";
      }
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
    // Help has no case here, as ParseCheckCommand acts on it through scan.help.
    default:
      return {};
  }
}

}  // namespace

CheckCommand ParseCheckCommand(std::span<const std::string_view> words) {
  CheckCommand command;
  // The defaults, submode 'A' and tolerance 50, look the same as given values, so these record
  // what the user really wrote.
  bool submode_given = false;
  bool tolerance_given = false;
  bool file_given = false;
  // Marks the shared command as failed and returns a copy of it, so a caller can write "return
  // fail(...)".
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
        // A second file is refused rather than replacing the first, and the error quotes both.
        if (file_given) {
          return "one FILE only; '" + Printable(command.file) + "' and '" +
                 Printable(word) + "' are two";
        }
        command.file = word;
        file_given = true;
        return std::string();
      });
  // Tested before the scan's error, so a request for help wins over a mistake found in the same
  // scan.
  if (scan.help) {
    command.action = CheckAction::kHelp;
    return command;
  }
  if (!scan.error.empty()) return fail(scan.error);
  if (!file_given) return fail("no FILE: give the recording to check");
  // Judged after the scan, so "--submode B --mode jt4" is accepted in that order too.
  if (submode_given && command.mode != Mode::kJt4) {
    return fail("--submode is JT4's; add --mode jt4");
  }
  if (tolerance_given && !command.freq_hz) {
    return fail("--tolerance is the reach of --freq; add --freq HZ");
  }
  // The plan as sound plans it, its errors and note the same.
  command.tones.mode = command.mode;
  // Mode and submode must be copied into the tone choice before it is planned, as Apply sets them
  // only on the command.
  command.tones.submode = command.submode;
  const BeaconTones planned = PlanBeaconTones(command.tones);
  if (!planned.error.empty()) return fail(planned.error);
  if (!planned.warning.empty()) command.notes.push_back(planned.warning);
  // Runs last, with mode, submode and tolerance final, so its notes follow the plan's warning.
  if (std::string error = SetSearchBand(command); !error.empty()) {
    return fail(std::move(error));
  }
  return command;
}

Band SearchableBand(Mode mode, char submode) {
  // Tone 3 lies three spacings above tone 0, so the top drops by that much: a spacing of 4.375 Hz
  // gives 4000 - 13.125 = 3986.875 Hz.
  return {100, 4000 - 3 * ShapeOf(mode, submode).tone_spacing_hz};
}

}  // namespace beaconbench
