// SPDX-License-Identifier: GPL-3.0-or-later
#include "corvane/core/calculate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "corvane/core/arithmetic.h"
#include "corvane/core/freq_listing.h"
#include "corvane/core/numbers.h"
#include "corvane/core/tone_plan.h"

namespace corvane {
namespace {

constexpr double kTwoTo31 = 2147483648.0;
constexpr double kTwoTo32 = 4294967296.0;
constexpr double kTwoTo33 = 8589934592.0;
constexpr double kRangeLimit = 0.35;

// A division by zero and zero divided by zero are the same mistake to the
// user (a 0 where a factor belongs); an overflow is another.
RunFailure CauseOf(Fault fault, RunFailure on_zero, RunFailure on_overflow) {
  return fault == Fault::kOverflow ? on_overflow : on_zero;
}

// Ways to round a bound to the unit it is shown in, so that what the
// warning says still holds: down for an upper bound, up for a lower one,
// and for "must be above" the largest shown value that still fails.
double Down(double units) { return std::floor(units); }
double Up(double units) { return std::ceil(units); }
double LastFailing(double units) { return std::ceil(units) - 1; }

// A frequency in Hz as the warnings show it in MHz: to a tenth of a MHz,
// or to the Hz below 1 MHz, rounded by `round`.
std::string Megahertz(double hz, double (*round)(double)) {
  if (std::fabs(hz) >= 1000000) {
    return FormatNumber(round(hz / 100000) / 10, "0.0");
  }
  return FormatNumber(round(hz) / 1000000, "0.0#####");
}

// The range of Master Reference at which the reverse configuration keeps
// every tone listed so far: the DDS is clocked at each tone's Fdds and
// puts out the reference, which must stay at 0.35 of the clock or below.
std::string ReverseRange(const std::vector<ToneResult>& tones) {
  double lowest = tones.empty() ? 0 : tones.front().fdds;
  for (const ToneResult& tone : tones) lowest = std::min(lowest, tone.fdds);
  if (lowest <= 0) {
    return "no Master Reference works, as a tone's DDS clock is not above "
           "0 Hz";
  }
  return "Master Reference must be above 0 and at most " +
         Megahertz(lowest * kRangeLimit, Down) +
         " MHz for these tones (the DDS, clocked at each tone's frequency, "
         "puts out the reference at 0.35 of its clock or below)";
}

// The warning of the tones whose word a range check set to 0, saying
// which Master Reference would keep every tone.
std::string RangeWarning(std::optional<DdsConfig> config,
                         const std::vector<ToneResult>& tones) {
  if (config == DdsConfig::kReverse) {
    return "Not Possible, check values: " + ReverseRange(tones);
  }
  double highest = tones.front().fdds;
  for (const ToneResult& tone : tones) highest = std::max(highest, tone.fdds);
  return "Ref too low, check values: Master Reference must be above " +
         Megahertz(highest / kRangeLimit, LastFailing) +
         " MHz for these tones (each tone's DDS frequency stays below 0.35 "
         "of the clock)";
}

// The warning of a resolution too coarse for the submode, saying which
// Master Reference would do: the resolution grows with it in direct mode
// and shrinks with it in reverse.
std::string ResolutionWarning(std::optional<DdsConfig> config,
                              std::string_view mode, double fref_hz,
                              double resolution, double limit) {
  const double needed = config == DdsConfig::kDirect
                            ? fref_hz * limit / resolution
                            : fref_hz * resolution / limit;
  std::string text =
      "Resolution too low for this mode: Master Reference must be ";
  text += config == DdsConfig::kDirect ? "at most " + Megahertz(needed, Down)
                                       : "at least " + Megahertz(needed, Up);
  text += " MHz at this RF Multiplication (";
  text += mode;
  text += " needs a resolution of " + FormatNumber(limit, "0.0##") +
          " Hz or finer)";
  return text;
}

// "+12.76", "-13.0" or "+0.0": an error in Hz with its sign.
std::string SignedHz(double hz) {
  const std::string text = FormatNumber(hz, "0.0#");
  return text.starts_with('-') ? text : "+" + text;
}

// The warning of data tones that go out too far from their spacing,
// naming each tone's error and the Master Reference whose resolution
// keeps every error within the limit, where one does.
std::string ToneErrorWarning(std::optional<DdsConfig> config,
                             const std::string& mode_text,
                             SubmodeData submode_data,
                             const RunOutcome& outcome, double tone_error) {
  const double limit = ToneErrorLimit(submode_data);
  const std::string mode = submode_data > 0 ? "JT4" + mode_text : mode_text;
  std::string text = "Tone error: the data tones go out up to " +
                     FormatNumber(tone_error, "0.0#") +
                     " Hz off their spacing (";
  for (int i = 0; i < 4; ++i) {
    text += (i > 0 ? ", " : "") + std::string("tone ") + std::to_string(i) +
            " " + SignedHz(outcome.tones[static_cast<std::size_t>(i)].error_hz);
  }
  text += " Hz); beyond " + FormatNumber(limit, "0.0#") + " Hz it costs " +
          mode + " reception more than 0.5 dB. ";
  // Each word is within the resolution of its target, so a resolution of
  // the limit or finer keeps every tone within it.
  const double needed = config == DdsConfig::kDirect
                            ? outcome.fref_hz * limit / outcome.resolution
                            : outcome.fref_hz * outcome.resolution / limit;
  double highest = 0, lowest = outcome.tones.front().fdds;
  for (const ToneResult& tone : outcome.tones) {
    highest = std::max(highest, tone.fdds);
    lowest = std::min(lowest, tone.fdds);
  }
  const bool possible = config == DdsConfig::kDirect
                            ? needed > highest / kRangeLimit
                            : needed <= lowest * kRangeLimit;
  if (!possible) {
    return text +
           "No Master Reference gives that resolution at this Output "
           "Frequency; try other references, as the errors depend on "
           "the exact one";
  }
  return text + "A Master Reference " +
         (config == DdsConfig::kDirect
              ? "of at most " + Megahertz(needed, Down)
              : "of at least " + Megahertz(needed, Up)) +
         " MHz keeps every tone within it";
}

// A field holding a number too large for a double fails like the
// arithmetic that would have overflowed on it.
Checked ReadField(const std::string& text) {
  const std::optional<double> number = ReadNumber(text);
  return number ? Checked(*number) : Checked(0, Fault::kOverflow);
}

// The configuration of the Config list's choice: its first entry is
// direct, its second reverse; none chosen, none.
std::optional<DdsConfig> ChosenConfig(const ComboBox& config_list) {
  switch (ChosenEntry(config_list)) {
    case 0:
      return DdsConfig::kDirect;
    case 1:
      return DdsConfig::kReverse;
    default:
      return std::nullopt;
  }
}

struct ToneWord {
  CheckedWord rounded{0, Fault::kNone};
  // The range check's warning when it set the word to 0; empty otherwise.
  std::string_view range_warning;
};

// Step 7's word of one tone whose DDS stage runs at fdds: by DdsConfig's
// formulas, word = fdds / fref * 2^32 (direct) or fref / fdds * 2^32
// (reverse), rounded; 0 with a warning where the DDS would run above 0.35
// of its clock, where its output is no longer clean (in reverse the DDS
// is clocked at fdds and puts out the reference, so the limit is on the
// reference); 0 with no configuration chosen.
ToneWord WordOfTone(std::optional<DdsConfig> config, const Checked& fdds,
                    const Checked& fref_hz) {
  ToneWord tone;
  if (config == DdsConfig::kDirect) {
    if (fdds.value > fref_hz.value * kRangeLimit) {
      tone.range_warning = "Ref too low, check values";
    } else {
      tone.rounded = RoundToWord(fdds / fref_hz * kTwoTo32);
    }
  } else if (config == DdsConfig::kReverse) {
    if (fref_hz.value > fdds.value * kRangeLimit) {
      tone.range_warning = "Not Possible, check values";
    } else {
      tone.rounded = RoundToWord(Checked(kTwoTo32) * fref_hz / fdds);
    }
  }
  return tone;
}

// Step 7's listing of tone i: its line in Text1 and its result, with the
// frequency its word puts on the air where a configuration gives one.
Fault ListTone(std::string& text1, int i, TuningWord word, double fdds_hz,
               double mult, double fref_hz, std::optional<DdsConfig> config,
               std::string_view range_warning, std::vector<ToneResult>& tones) {
  const Fault listed = FreqListing::AddTone(text1, i, word, fdds_hz, mult);
  if (listed != Fault::kNone) return listed;
  // AddTone has shown that fdds * mult stays in range.
  tones.push_back({word, fdds_hz, fdds_hz * mult / 1000000, range_warning,
                   std::nullopt, 0});
  if (config && word > 0) {
    const double on_air_fdds =
        WordFrequency(static_cast<std::uint32_t>(word), *config, fref_hz);
    // Only a frequency a double holds: a reference near the top of the
    // range can make the word's product overflow.
    if (std::isfinite(on_air_fdds * mult)) {
      tones.back().on_air_mhz = on_air_fdds * mult / 1000000;
      tones.back().error_hz = (on_air_fdds - fdds_hz) * mult;
    }
  }
  return Fault::kNone;
}

}  // namespace

int StepNumber(RunStep step) { return static_cast<int>(step); }

std::string_view StepName(RunStep step) {
  switch (step) {
    case RunStep::kNone:
      return "";
    case RunStep::kHideWarning:
      return "hide-warning";
    case RunStep::kReadMult:
      return "read-mult";
    case RunStep::kFoutPerMult:
      return "fout-per-mult";
    case RunStep::kReadFref:
      return "read-fref";
    case RunStep::kTonePlan:
      return "tone-plan";
    case RunStep::kBeginListing:
      return "begin-listing";
    case RunStep::kTuningWords:
      return "tuning-words";
    case RunStep::kResolution:
      return "resolution";
    case RunStep::kAddResolution:
      return "add-resolution";
    case RunStep::kCheckResolution:
      return "check-resolution";
    case RunStep::kSsbCarrier:
      return "ssb-carrier";
  }
  return "unknown";
}

std::string FailureMessage(const RunOutcome& outcome) {
  switch (outcome.cause) {
    case RunFailure::kNone:
      return "";
    case RunFailure::kMultTooLarge:
      return "RF Multiplication is too large";
    case RunFailure::kMultZero:
      return "RF Multiplication is 0; enter the multiplication factor";
    case RunFailure::kMultTooSmall:
      return "RF Multiplication is too small for these frequencies";
    case RunFailure::kFoutTooLarge:
      return "The Output Frequency is too large";
    case RunFailure::kFrefTooLarge:
      return "The Master Reference is too large";
    case RunFailure::kNoSubmode:
      return "Pick a JT4 submode or PI4 from the list";
    case RunFailure::kToneTooLarge:
      return "A tone is too large; check the Reference, FSK CW and Aux Tone";
    case RunFailure::kFrefZero:
      return "Master Reference is 0; enter the reference frequency";
    case RunFailure::kWordOutOfRange:
      return "A tuning word is beyond 32 bits; check the Output Frequency, "
             "RF Multiplication and Master Reference for negative values";
    case RunFailure::kNoConfig:
      return "Pick a Configuration from the list";
    case RunFailure::kReverseNotPossible:
      return "Reverse DDS is not possible here: " + ReverseRange(outcome.tones);
    case RunFailure::kResolutionOutOfRange:
      return "RF Multiplication and Master Reference are too large";
  }
  return "Calculate failed";
}

std::string FailureDetail(const RunOutcome& outcome) {
  return "step " + std::to_string(StepNumber(outcome.failed_step)) + ", " +
         std::string(StepName(outcome.failed_step)) + ": " + outcome.failure;
}

std::string FailureReport(const RunOutcome& outcome) {
  return FailureMessage(outcome) + " (" + FailureDetail(outcome) + ")";
}

std::string FailedRunWarning(const RunOutcome& outcome) {
  return "Calculate failed: " + FailureMessage(outcome);
}

std::string MisreadWarning(const Form& form, const MisreadField& misread) {
  return std::string(misread.field->name) + " \"" + form.*misread.field->text +
         "\" was read as " + ShortestText(misread.value);
}

std::string WarningLine(const std::vector<std::string>& warnings) {
  if (warnings.empty()) return "";
  std::string line = warnings.front();
  if (warnings.size() > 1) {
    line += "  (+" + std::to_string(warnings.size() - 1) + " more)";
  }
  return line;
}

double ToneErrorLimit(std::int32_t submode_data) {
  // The error at which the median threshold of tone_error_bench.sh rose
  // by 0.5 dB (40 files a mode), interpolated between the errors it
  // measured. The JT4 submodes share their symbol rate, which sets the
  // loss; their figures differ by the measurement's scatter.
  struct Limit {
    std::int32_t submode_data;
    double hz;
  };
  constexpr Limit kLimits[] = {{1, 0.79},  {2, 0.91},  {4, 0.76}, {9, 0.88},
                               {18, 0.81}, {36, 0.83}, {72, 0.94}};
  for (const Limit& limit : kLimits) {
    if (limit.submode_data == submode_data) return limit.hz;
  }
  // PI4, and a JT4 spacing of no submode's, for which the smallest.
  return submode_data > 0 ? 0.76 : 0.99;
}

double DataToneError(const std::vector<ToneResult>& tones) {
  if (tones.size() < 4) return 0;
  double lowest = 0, highest = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    if (!tones[i].on_air_mhz) return 0;
    const double error = tones[i].error_hz;
    lowest = i == 0 ? error : std::min(lowest, error);
    highest = i == 0 ? error : std::max(highest, error);
  }
  return (highest - lowest) / 2;
}

bool HasZeroWord(const RunOutcome& outcome) {
  return std::any_of(
      outcome.tones.begin(), outcome.tones.end(),
      [](const ToneResult& tone) { return !tone.range_warning.empty(); });
}

std::string CopyRefusal(const RunOutcome& outcome) {
  std::vector<std::size_t> zero;
  for (std::size_t i = 0; i < outcome.tones.size(); ++i) {
    if (!outcome.tones[i].range_warning.empty()) zero.push_back(i);
  }
  if (zero.empty()) return "";
  std::string tones;
  for (std::size_t k = 0; k < zero.size(); ++k) {
    if (k > 0) tones += k + 1 == zero.size() ? " and " : ", ";
    tones += std::to_string(zero[k]);
  }
  std::string text = "Not copied or saved: the tuning word";
  text += zero.size() > 1 ? "s of tones " : " of tone ";
  text += tones + (zero.size() > 1 ? " are 0" : " is 0") +
          ", which puts nothing on the air. ";
  for (const RunWarning& warning : outcome.warnings) {
    if (warning.kind == WarningKind::kWordZero) text += warning.text;
  }
  return text;
}

std::vector<std::string> AllWarnings(const RunOutcome& outcome) {
  std::vector<std::string> warnings;
  if (outcome.failed_step != RunStep::kNone) {
    warnings.push_back(FailedRunWarning(outcome));
  }
  for (const MisreadField& misread : MisreadFields(outcome.form)) {
    warnings.push_back(MisreadWarning(outcome.form, misread));
  }
  for (const RunWarning& warning : outcome.warnings) {
    warnings.push_back(warning.text);
  }
  return warnings;
}

std::string OnAirColumn(const RunOutcome& outcome) {
  if (outcome.tones.empty()) return "";
  std::string column = "On the air, MHz    error";
  for (std::size_t i = 0; i < outcome.tones.size(); ++i) {
    const ToneResult& tone = outcome.tones[i];
    column += "\r\n" + std::to_string(i) + "  ";
    if (!tone.on_air_mhz) {
      column += "not sent (word " + std::to_string(tone.word) + ")";
      continue;
    }
    column += FormatNumber(*tone.on_air_mhz, "0.0000000") + "  " +
              SignedHz(tone.error_hz) + " Hz";
  }
  return column;
}

bool NeedsCheck(const RunOutcome& outcome) {
  if (!MisreadFields(outcome.form).empty()) return true;
  for (const RunWarning& warning : outcome.warnings) {
    if (warning.kind == WarningKind::kToneError) return true;
  }
  for (const ToneResult& tone : outcome.tones) {
    if (!tone.range_warning.empty() || tone.fdds <= 0 || tone.rf_mhz <= 0) {
      return true;
    }
  }
  return false;
}

RunOutcome Calculate(Form form) {
  RunOutcome outcome;
  // None until step 7 reads the Config list.
  std::optional<DdsConfig> config;
  // The warnings raised so far, on the form, the most serious first; the
  // range warning is one for all the tones listed.
  const auto show_warnings = [&form, &outcome, &config] {
    std::vector<RunWarning>& warnings = outcome.warnings;
    for (const ToneResult& tone : outcome.tones) {
      if (tone.range_warning.empty()) continue;
      warnings.push_back(
          {WarningKind::kWordZero, RangeWarning(config, outcome.tones)});
      break;
    }
    std::ranges::stable_sort(warnings, {}, &RunWarning::kind);
    form.Warnings.clear();
    for (const RunWarning& warning : warnings) {
      form.Warnings.push_back(warning.text);
    }
    if (!warnings.empty()) {
      ShowWarning(form.Warning, WarningLine(form.Warnings));
    }
  };
  // The run ends at the first step that fails; what the steps before
  // wrote stays.
  const auto fail = [&form, &outcome, &show_warnings](RunStep step,
                                                      std::string_view reason,
                                                      RunFailure cause) {
    show_warnings();
    outcome.form = std::move(form);
    outcome.failed_step = step;
    outcome.cause = cause;
    outcome.failure = std::string(reason);
    return std::move(outcome);
  };

  // Step 1.
  form.Warning.visible = false;
  form.Warnings.clear();
  form.MarkedBoxes.clear();

  // Step 2.
  const Checked mult = ReadField(form.Mult);
  if (mult.failed()) {
    return fail(RunStep::kReadMult, FaultText(mult.fault),
                RunFailure::kMultTooLarge);
  }

  // Step 3.
  const Checked fout_hz = ReadField(form.Fout) * 1000000;
  if (fout_hz.failed()) {
    return fail(RunStep::kFoutPerMult, FaultText(fout_hz.fault),
                RunFailure::kFoutTooLarge);
  }
  const Checked fout_per_mult = fout_hz / mult;
  if (fout_per_mult.failed()) {
    return fail(RunStep::kFoutPerMult, FaultText(fout_per_mult.fault),
                CauseOf(fout_per_mult.fault, RunFailure::kMultZero,
                        RunFailure::kMultTooSmall));
  }

  // Step 4.
  const Checked fref_hz = ReadField(form.Fref) * 1000000;
  if (fref_hz.failed()) {
    return fail(RunStep::kReadFref, FaultText(fref_hz.fault),
                RunFailure::kFrefTooLarge);
  }
  outcome.fref_hz = fref_hz.value;

  // Step 5.
  const BuiltTonePlan built = BuildTonePlan(form);
  if (!built.note.empty()) {
    outcome.warnings.push_back(
        {WarningKind::kRef800NotG, std::string(built.note)});
  }
  if (built.no_submode) {
    return fail(RunStep::kTonePlan, "No submode selected",
                RunFailure::kNoSubmode);
  }
  if (built.fault != Fault::kNone) {
    return fail(RunStep::kTonePlan, FaultText(built.fault),
                RunFailure::kToneTooLarge);
  }
  const TonePlan& plan = built.tone_plan;

  // Step 6.
  FreqListing::Begin(form.Text1, ChosenText(form.Config),
                     ChosenText(form.JTMode), fref_hz.value);
  outcome.listing_begun = true;

  // Step 7. One word serves every tone, so with no configuration chosen
  // each tone keeps the 0 it starts with.
  config = ChosenConfig(form.Config);
  TuningWord word = 0;
  for (int i = 0; i < kToneCount; ++i) {
    const Checked fdds =
        (Checked(plan[i]) - plan[kReferenceTone]) / mult + fout_per_mult;
    if (fdds.failed()) {
      return fail(RunStep::kTuningWords, FaultText(fdds.fault),
                  RunFailure::kToneTooLarge);
    }
    const ToneWord tone_word = WordOfTone(config, fdds, fref_hz);
    if (tone_word.rounded.fault != Fault::kNone) {
      return fail(RunStep::kTuningWords, FaultText(tone_word.rounded.fault),
                  CauseOf(tone_word.rounded.fault, RunFailure::kFrefZero,
                          RunFailure::kWordOutOfRange));
    }
    word = tone_word.rounded.word;
    const Fault listed =
        ListTone(form.Text1, i, word, fdds.value, mult.value, fref_hz.value,
                 config, tone_word.range_warning, outcome.tones);
    if (listed != Fault::kNone) {
      return fail(RunStep::kTuningWords, FaultText(listed),
                  RunFailure::kToneTooLarge);
    }
  }

  // Step 8. Half the RF step of one word unit; the reverse formula uses the
  // aux tone's word, the last one computed, which is 0 when that tone
  // failed its range check or no configuration was chosen.
  const double w = word;
  const Checked resolution = config == DdsConfig::kDirect
                                 ? mult * fref_hz / kTwoTo33
                                 : mult * kTwoTo31 / w / w * fref_hz;
  if (resolution.failed()) {
    const RunFailure on_zero = config == DdsConfig::kReverse
                                   ? RunFailure::kReverseNotPossible
                                   : RunFailure::kNoConfig;
    return fail(
        RunStep::kResolution, FaultText(resolution.fault),
        CauseOf(resolution.fault, on_zero, RunFailure::kResolutionOutOfRange));
  }

  // Step 9.
  FreqListing::AddResolution(form.Text1, resolution.value);
  outcome.resolution_listed = true;
  outcome.resolution = resolution.value;

  // Step 10. The same fraction of the tone spacing for every mode: a
  // JT4 spacing / 17.5 is the SubmodeData / 4 Hz of the listing's users.
  const double limit = ToneSpacing(built.submode_data) / 17.5;
  if (resolution.value > limit) {
    const std::string mode = built.submode_data > 0
                                 ? "JT4" + std::string(ChosenText(form.JTMode))
                                 : std::string(ChosenText(form.JTMode));
    outcome.warnings.push_back({WarningKind::kResolution,
                                ResolutionWarning(config, mode, fref_hz.value,
                                                  resolution.value, limit)});
  }

  // The data tones as the words put them on the air: the resolution
  // above bounds each tone's error, these are the errors themselves.
  outcome.submode_data = built.submode_data;
  const double tone_error = DataToneError(outcome.tones);
  if (tone_error > ToneErrorLimit(built.submode_data)) {
    outcome.warnings.push_back(
        {WarningKind::kToneError,
         ToneErrorWarning(config, std::string(ChosenText(form.JTMode)),
                          built.submode_data, outcome, tone_error)});
  }

  // Step 11. The carrier setting at which an SSB receiver hears the
  // reference tone at its audio frequency.
  const Checked carrier_mhz =
      (fout_per_mult * mult - plan[kReferenceTone]) / 1000000;
  if (carrier_mhz.failed()) {
    return fail(RunStep::kSsbCarrier, FaultText(carrier_mhz.fault),
                RunFailure::kFoutTooLarge);
  }
  form.SSBCarrier.visible = true;
  form.SSBCarrier.text = FormatNumber(carrier_mhz.value, "#####0.0#####");
  form.Label10_visible = true;
  outcome.ssb_carrier_mhz = carrier_mhz.value;

  show_warnings();
  outcome.form = std::move(form);
  outcome.ssb_step_reached = true;
  return outcome;
}

Form FormAfterRun(const RunOutcome& outcome) {
  Form form = outcome.form;
  for (const MisreadField& misread : MisreadFields(form)) {
    form.MarkedBoxes.push_back(misread.field->control);
  }
  form.Warnings = AllWarnings(outcome);
  form.OnAir = OnAirColumn(outcome);
  if (!form.Warnings.empty()) {
    ShowWarning(form.Warning, WarningLine(form.Warnings));
  }
  return form;
}

}  // namespace corvane
