// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/calculate.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/arithmetic.h"
#include "core/freq_listing.h"
#include "core/numbers.h"
#include "core/tone_plan.h"

namespace corvane {
namespace {

constexpr double kTwoTo31 = 2147483648.0;
constexpr double kTwoTo32 = 4294967296.0;
constexpr double kTwoTo33 = 8589934592.0;
constexpr double kRangeLimit = 0.35;

RunOutcome Fail(Form& form, RunOutcome& outcome, RunStep step, Fault fault,
                RunFailure cause) {
  outcome.form = std::move(form);
  outcome.failed_step = step;
  outcome.cause = cause;
  outcome.failure = FaultText(fault);
  return outcome;
}

// A division by zero and zero divided by zero are the same mistake to the
// user (a 0 where a factor belongs); an overflow is another.
RunFailure CauseOf(Fault fault, RunFailure on_zero, RunFailure on_overflow) {
  return fault == Fault::kOverflow ? on_overflow : on_zero;
}

// A field holding a number too large for a double fails like the
// arithmetic that would have overflowed on it.
Fault ReadField(const std::string& text, double& value) {
  const std::optional<double> number = ReadNumber(text);
  if (!number) return Fault::kOverflow;
  value = *number;
  return Fault::kNone;
}

// Fdds / FrefHz * 2^32, rounded; 0 with a warning when the DDS would run
// above 0.35 of its clock, where its output is no longer clean.
Fault DirectWord(Form& form, double fdds, double fref_hz, TuningWord& word,
                 std::string_view& range_warning) {
  if (fdds > fref_hz * kRangeLimit) {
    range_warning = "Ref too low, check values";
    ShowWarning(form.Warning, range_warning);
    word = 0;
    return Fault::kNone;
  }
  double ratio, scaled;
  if (Fault f = Divide(fdds, fref_hz, ratio); f != Fault::kNone) return f;
  if (Fault f = Multiply(ratio, kTwoTo32, scaled); f != Fault::kNone) return f;
  return RoundToWord(scaled, word);
}

// 2^32 * FrefHz / Fdds, rounded: here the DDS is clocked at Fdds and puts
// out the reference, so the limit is on the reference.
Fault ReverseWord(Form& form, double fdds, double fref_hz, TuningWord& word,
                  std::string_view& range_warning) {
  if (fref_hz > fdds * kRangeLimit) {
    range_warning = "Not Possible, check values";
    ShowWarning(form.Warning, range_warning);
    word = 0;
    return Fault::kNone;
  }
  double scaled, quotient;
  if (Fault f = Multiply(kTwoTo32, fref_hz, scaled); f != Fault::kNone) {
    return f;
  }
  if (Fault f = Divide(scaled, fdds, quotient); f != Fault::kNone) return f;
  return RoundToWord(quotient, word);
}

Fault ReverseResolution(double mult, TuningWord word, double fref_hz,
                        double& resolution) {
  const double w = word;
  double product, once, twice;
  if (Fault f = Multiply(mult, kTwoTo31, product); f != Fault::kNone) return f;
  if (Fault f = Divide(product, w, once); f != Fault::kNone) return f;
  if (Fault f = Divide(once, w, twice); f != Fault::kNone) return f;
  return Multiply(twice, fref_hz, resolution);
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

std::string_view FailureMessage(RunFailure failure) {
  switch (failure) {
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
      return "A tuning word is beyond 32 bits; check for negative values";
    case RunFailure::kNoConfig:
      return "Pick a Configuration from the list";
    case RunFailure::kReverseNotPossible:
      return "Reverse DDS is not possible here; lower the Master Reference";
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
  return std::string(FailureMessage(outcome.cause)) + " (" +
         FailureDetail(outcome) + ")";
}

std::string FailedRunWarning(const RunOutcome& outcome) {
  return "Calculate failed: " + std::string(FailureMessage(outcome.cause));
}

RunOutcome Calculate(Form form) {
  RunOutcome outcome;
  // Step 1.
  form.Warning.visible = false;

  // Step 2.
  double mult;
  if (Fault f = ReadField(form.Mult, mult); f != Fault::kNone) {
    return Fail(form, outcome, RunStep::kReadMult, f,
                RunFailure::kMultTooLarge);
  }

  // Step 3.
  double fout, fout_hz, fout_per_mult;
  Fault f = ReadField(form.Fout, fout);
  if (f == Fault::kNone) f = Multiply(fout, 1000000, fout_hz);
  if (f != Fault::kNone) {
    return Fail(form, outcome, RunStep::kFoutPerMult, f,
                RunFailure::kFoutTooLarge);
  }
  f = Divide(fout_hz, mult, fout_per_mult);
  if (f != Fault::kNone) {
    return Fail(form, outcome, RunStep::kFoutPerMult, f,
                CauseOf(f, RunFailure::kMultZero, RunFailure::kMultTooSmall));
  }

  // Step 4.
  double fref, fref_hz;
  f = ReadField(form.Fref, fref);
  if (f == Fault::kNone) f = Multiply(fref, 1000000, fref_hz);
  if (f != Fault::kNone) {
    return Fail(form, outcome, RunStep::kReadFref, f,
                RunFailure::kFrefTooLarge);
  }
  outcome.fref_hz = fref_hz;

  // Step 5.
  const BuiltTonePlan built = BuildTonePlan(form);
  if (built.fault == Fault::kNoSubmode) {
    return Fail(form, outcome, RunStep::kTonePlan, built.fault,
                RunFailure::kNoSubmode);
  }
  if (built.fault != Fault::kNone) {
    return Fail(form, outcome, RunStep::kTonePlan, built.fault,
                RunFailure::kToneTooLarge);
  }
  const TonePlan& plan = built.tone_plan;

  // Step 6.
  FreqListing::Begin(form.Text1, ChosenText(form.Config),
                     ChosenText(form.JTMode), fref_hz);

  // Step 7. One word serves every tone, so with no configuration chosen
  // each tone keeps the 0 it starts with.
  const int config = ChosenEntry(form.Config);
  TuningWord word = 0;
  for (int i = 0; i < 8; ++i) {
    double offset, scaled_offset, fdds;
    std::string_view range_warning;
    f = Subtract(plan[i], plan[4], offset);
    if (f == Fault::kNone) f = Divide(offset, mult, scaled_offset);
    if (f == Fault::kNone) f = Add(scaled_offset, fout_per_mult, fdds);
    if (f != Fault::kNone) {
      return Fail(form, outcome, RunStep::kTuningWords, f,
                  RunFailure::kToneTooLarge);
    }
    if (config == 0) {
      f = DirectWord(form, fdds, fref_hz, word, range_warning);
    } else if (config == 1) {
      f = ReverseWord(form, fdds, fref_hz, word, range_warning);
    }
    if (f != Fault::kNone) {
      return Fail(
          form, outcome, RunStep::kTuningWords, f,
          CauseOf(f, RunFailure::kFrefZero, RunFailure::kWordOutOfRange));
    }
    f = FreqListing::AddTone(form.Text1, i, word, fdds, mult);
    if (f != Fault::kNone) {
      return Fail(form, outcome, RunStep::kTuningWords, f,
                  RunFailure::kToneTooLarge);
    }
    // AddTone has shown that fdds * mult stays in range.
    outcome.tones.push_back({word, fdds, fdds * mult / 1000000, range_warning});
  }

  // Step 8. Half the RF step of one word unit; the reverse formula uses the
  // aux tone's word, the last one computed, which is 0 when that tone
  // failed its range check or no configuration was chosen.
  double resolution;
  if (config == 0) {
    double product;
    f = Multiply(mult, fref_hz, product);
    if (f == Fault::kNone) f = Divide(product, kTwoTo33, resolution);
  } else {
    f = ReverseResolution(mult, word, fref_hz, resolution);
  }
  if (f != Fault::kNone) {
    const RunFailure on_zero =
        config == 1 ? RunFailure::kReverseNotPossible : RunFailure::kNoConfig;
    return Fail(form, outcome, RunStep::kResolution, f,
                CauseOf(f, on_zero, RunFailure::kResolutionOutOfRange));
  }

  // Step 9.
  FreqListing::AddResolution(form.Text1, resolution);
  outcome.resolution = resolution;

  // Step 10.
  if (resolution > built.submode_data / 4.0) {
    ShowWarning(form.Warning, "Resolution too low for this mode");
  }

  // Step 11. The carrier setting at which an SSB receiver hears the
  // reference tone at its audio frequency.
  double rf_hz, carrier_hz, carrier_mhz;
  f = Multiply(fout_per_mult, mult, rf_hz);
  if (f == Fault::kNone) f = Subtract(rf_hz, plan[4], carrier_hz);
  if (f == Fault::kNone) f = Divide(carrier_hz, 1000000, carrier_mhz);
  if (f != Fault::kNone) {
    return Fail(form, outcome, RunStep::kSsbCarrier, f,
                RunFailure::kFoutTooLarge);
  }
  form.SSBCarrier.visible = true;
  form.SSBCarrier.text = FormatNumber(carrier_mhz, "#####0.0#####");
  form.Label10_visible = true;
  outcome.ssb_carrier_mhz = carrier_mhz;

  outcome.form = std::move(form);
  outcome.ssb_step_reached = true;
  return outcome;
}

}  // namespace corvane
