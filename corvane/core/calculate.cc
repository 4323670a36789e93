#include "core/calculate.h"

#include <optional>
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

RunOutcome Fail(Form& form, int step, Fault fault) {
  RunOutcome outcome;
  outcome.form = std::move(form);
  outcome.failed_step = step;
  outcome.failure = FaultText(fault);
  return outcome;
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
Fault DirectWord(Form& form, double fdds, double fref_hz, TuningWord& word) {
  if (fdds > fref_hz * kRangeLimit) {
    ShowWarning(form.Warning, "Ref too low, check values");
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
Fault ReverseWord(Form& form, double fdds, double fref_hz, TuningWord& word) {
  if (fref_hz > fdds * kRangeLimit) {
    ShowWarning(form.Warning, "Not Possible, check values");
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

RunOutcome Calculate(Form form) {
  // Step 1.
  form.Warning.visible = false;

  // Step 2.
  double mult;
  if (Fault f = ReadField(form.Mult, mult); f != Fault::kNone) {
    return Fail(form, 2, f);
  }

  // Step 3.
  double fout, fout_hz, fout_per_mult;
  Fault f = ReadField(form.Fout, fout);
  if (f == Fault::kNone) f = Multiply(fout, 1000000, fout_hz);
  if (f == Fault::kNone) f = Divide(fout_hz, mult, fout_per_mult);
  if (f != Fault::kNone) return Fail(form, 3, f);

  // Step 4.
  double fref, fref_hz;
  f = ReadField(form.Fref, fref);
  if (f == Fault::kNone) f = Multiply(fref, 1000000, fref_hz);
  if (f != Fault::kNone) return Fail(form, 4, f);

  // Step 5.
  const BuiltTonePlan built = BuildTonePlan(form);
  if (built.fault != Fault::kNone) return Fail(form, 5, built.fault);
  const TonePlan& plan = built.tone_plan;

  // Step 6.
  FreqListing::Begin(form.Text1, form.Config.text, form.JTMode.text, fref_hz);

  // Step 7. One word serves every tone, so with no configuration selected
  // each tone keeps the 0 it starts with.
  TuningWord word = 0;
  for (int i = 0; i < 8; ++i) {
    double offset, scaled_offset, fdds;
    f = Subtract(plan[i], plan[4], offset);
    if (f == Fault::kNone) f = Divide(offset, mult, scaled_offset);
    if (f == Fault::kNone) f = Add(scaled_offset, fout_per_mult, fdds);
    if (f == Fault::kNone) {
      if (form.Config.list_index == 0) {
        f = DirectWord(form, fdds, fref_hz, word);
      } else if (form.Config.list_index == 1) {
        f = ReverseWord(form, fdds, fref_hz, word);
      }
    }
    if (f == Fault::kNone)
      f = FreqListing::AddTone(form.Text1, i, word, fdds, mult);
    if (f != Fault::kNone) return Fail(form, 7, f);
  }

  // Step 8. Half the RF step of one word unit; the reverse formula uses the
  // aux tone's word, the last one computed.
  double resolution;
  if (form.Config.list_index == 0) {
    double product;
    f = Multiply(mult, fref_hz, product);
    if (f == Fault::kNone) f = Divide(product, kTwoTo33, resolution);
  } else {
    f = ReverseResolution(mult, word, fref_hz, resolution);
  }
  if (f != Fault::kNone) return Fail(form, 8, f);

  // Step 9.
  FreqListing::AddResolution(form.Text1, resolution);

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
  if (f != Fault::kNone) return Fail(form, 11, f);
  form.SSBCarrier.visible = true;
  form.SSBCarrier.text = FormatNumber(carrier_mhz, "#####0.0#####");
  form.Label10_visible = true;

  RunOutcome outcome;
  outcome.form = std::move(form);
  outcome.ssb_step_reached = true;
  return outcome;
}

}  // namespace corvane
