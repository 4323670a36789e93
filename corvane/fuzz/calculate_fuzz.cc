// SPDX-License-Identifier: GPL-3.0-or-later
// The Calculate run on arbitrary field texts, list selections and check
// box values. It must end either complete, with a listing of the full
// shape, or failed at a step, with the lines written before the failure
// and nothing half-made after them.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/calculate.h"
#include "corvane/core/form.h"
#include "corvane/core/output_formats.h"
#include "shared/testing/fuzz_check.h"
#include "corvane/tests/listing_shape.h"

namespace corvane {
namespace {

using test_support::Check;

// Fields split at NUL bytes: the seven numeric texts, the submode, the
// configuration, the check box and the text already in the listing box.
// A list field "=N" picks entry N; anything else is typed into it.
Form FormFromBytes(std::string_view bytes) {
  std::vector<std::string> fields;
  size_t from = 0;
  for (size_t at; (at = bytes.find('\0', from)) != std::string_view::npos;
       from = at + 1) {
    fields.emplace_back(bytes.substr(from, at - from));
  }
  fields.emplace_back(bytes.substr(from));

  Form form = InitialForm();
  std::string* texts[] = {&form.Fout,    &form.Mult,   &form.Fref,
                          &form.RefTone, &form.UpTone, &form.DownTone,
                          &form.SpTone};
  for (size_t k = 0; k < 7 && k < fields.size(); ++k) *texts[k] = fields[k];
  ComboBox* lists[] = {&form.JTMode, &form.Config};
  for (size_t k = 0; k < 2 && 7 + k < fields.size(); ++k) {
    ComboBox& list = *lists[k];
    const std::string& field = fields[7 + k];
    size_t entry =
        field.size() == 2 && field[0] == '=' && shape::IsDigit(field[1])
            ? static_cast<size_t>(field[1] - '0')
            : list.entries.size();
    if (entry < list.entries.size()) {
      list.list_index = static_cast<int>(entry);
      list.text = list.entries[entry].text;
    } else {
      list.list_index = -1;
      list.text = field;
    }
  }
  if (fields.size() > 9) form.Ref800 = fields[9] == "1" ? 1 : 0;
  if (fields.size() > 10) form.Text1 = fields[10];
  return form;
}

// One of the run's warnings: the words the listing's users know, then
// what to change.
bool IsWarning(std::string_view text) {
  for (std::string_view words :
       {"Ref too low, check values: ", "Not Possible, check values: ",
        "Tone error: ", "Resolution too low for this mode: ",
        "Tone0 offset / wrong mode - check: "}) {
    if (text.starts_with(words)) return true;
  }
  return false;
}

}  // namespace
}  // namespace corvane

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace corvane;
  const Form form = FormFromBytes(
      std::string_view(reinterpret_cast<const char*>(data), size));
  const RunOutcome outcome = Calculate(form);
  const Form& after = outcome.form;
  Check(after.Warning.visible == !outcome.warnings.empty(),
        "the warning line shows when the run warns");
  for (std::size_t k = 0; k < outcome.warnings.size(); ++k) {
    Check(IsWarning(outcome.warnings[k].text),
          "a shown warning is one of the run's warnings");
    Check(k == 0 || outcome.warnings[k - 1].kind < outcome.warnings[k].kind,
          "each warning once, the most serious first");
  }
  Check(after.Config.text == form.Config.text &&
            after.JTMode.text == form.JTMode.text,
        "the run leaves the lists alone");

  if (outcome.failed_step == RunStep::kNone) {
    Check(outcome.failure.empty(), "a complete run reports no failure");
    Check(shape::ListingProgress(after.Text1, ChosenText(form.Config),
                                 ChosenText(form.JTMode)) == 9,
          "a complete run lists header, eight tones and resolution");
    Check(outcome.ssb_step_reached && after.SSBCarrier.visible &&
              after.Label10_visible,
          "a complete run shows the carrier point");
    std::string_view point = after.SSBCarrier.text;
    Check(shape::TakeNumber(point, 1, 1, 6) && point.empty(),
          "the carrier point is a number");
    for (const ToneResult& tone : outcome.tones) {
      Check(!tone.on_air_mhz ||
                (std::isfinite(*tone.on_air_mhz) && std::isfinite(tone.error_hz)),
            "a tone on the air has a finite frequency and error");
    }
    // What Copy and Save give starts with the warnings of a run that
    // needs a look (a tone not above 0 Hz has none), each comment row
    // within 76 columns.
    const std::string copied = RenderAsmInclude(outcome);
    Check(copied.starts_with("; WARNING: ") ==
              (NeedsCheck(outcome) && !AllWarnings(outcome).empty()),
          "a copy carries its warnings exactly when the run needs a look");
    for (std::size_t at = 0; copied.compare(at, 2, "; ") == 0;) {
      const std::size_t end = copied.find("\r\n", at);
      Check(end != std::string::npos && end - at <= 76,
            "a warning comment row fits 76 columns");
      at = end + 2;
    }
    return 0;
  }

  const std::string& failure = outcome.failure;
  Check(failure == "Division by zero" || failure == "Overflow" ||
            failure == "Invalid operation (zero divided by zero)" ||
            (failure == "No submode selected" &&
             outcome.failed_step == RunStep::kTonePlan),
        "a failed run says what failed");
  Check(!FailureMessage(outcome).empty(), "a failed run says what to change");
  Check(!outcome.ssb_step_reached && !after.SSBCarrier.visible,
        "a failed run shows no carrier point");
  const int progress = shape::ListingProgress(
      after.Text1, ChosenText(form.Config), ChosenText(form.JTMode));
  switch (outcome.failed_step) {
    case RunStep::kReadMult:
    case RunStep::kFoutPerMult:
    case RunStep::kReadFref:
    case RunStep::kTonePlan:
      Check(after.Text1 == form.Text1,
            "a run that fails before the listing leaves the box alone");
      break;
    case RunStep::kTuningWords:
      Check(progress >= 0 && progress < 8,
            "a failed tone keeps the header and the lines before it");
      break;
    case RunStep::kResolution:
      Check(progress == 8, "a failed resolution keeps the eight tone lines");
      break;
    case RunStep::kSsbCarrier:
      Check(progress == 9, "a failed carrier point keeps the listing");
      break;
    default:
      Check(false, "the run fails at one of its steps");
  }
  return 0;
}
