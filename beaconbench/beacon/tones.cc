// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/beacon/tones.h"

#include "corvane/core/arithmetic.h"
#include "corvane/core/controls.h"
#include "corvane/core/form.h"
#include "corvane/core/numbers.h"

namespace beaconbench {

std::string FillField(std::string_view option, const std::string& text,
                      std::string& form_text) {
  if (text.empty()) return {};
  if (!corvane::IsWholeNumber(text)) {
    return std::string(option) + " '" + text + "' is not a number";
  }
  if (!corvane::ReadNumber(text)) {
    return std::string(option) + " '" + text + "' is too large";
  }
  form_text = text;
  return {};
}

std::string FillToneFields(const ToneChoice& choice, corvane::Form& form) {
  form.JTMode.text = choice.mode == Mode::kPi4 ? std::string("PI4")
                                               : std::string(1, choice.submode);
  form.JTMode.list_index = -1;
  form.Ref800 = choice.ref800 ? 1 : 0;
  for (std::string error :
       {FillField("--ref-tone", choice.ref_tone, form.RefTone),
        FillField("--up-tone", choice.up_tone, form.UpTone),
        FillField("--down-tone", choice.down_tone, form.DownTone)}) {
    if (!error.empty()) return error;
  }
  return {};
}

namespace {

// A tone option's text as a number into `hz`, unless it is empty: the
// field's initial text is corvane's own then. Returns the error naming
// the option, or empty.
std::string ReadTone(std::string_view option, const std::string& text,
                     std::string_view control, double& hz) {
  std::string field(corvane::FindControl(control).text);
  if (std::string error = FillField(option, text, field); !error.empty()) {
    return error;
  }
  hz = *corvane::ReadNumber(field);
  return {};
}

}  // namespace

BeaconTones PlanBeaconTones(const ToneChoice& choice) {
  BeaconTones tones;
  corvane::ToneInputs inputs;
  inputs.ref800 = choice.ref800;
  for (std::string error :
       {ReadTone("--ref-tone", choice.ref_tone, "RefTone", inputs.ref_tone_hz),
        ReadTone("--up-tone", choice.up_tone, "UpTone", inputs.up_tone_hz),
        ReadTone("--down-tone", choice.down_tone, "DownTone",
                 inputs.down_tone_hz)}) {
    if (!error.empty()) {
      tones.error = error;
      return tones;
    }
  }
  // The aux tone, which the sound does not send, at corvane's initial text.
  inputs.aux_tone_hz =
      *corvane::ReadNumber(corvane::FindControl("SpTone").text);
  // The submode as corvane's JTMode list names it: PI4, or A to G.
  corvane::ComboBox jt_mode;
  jt_mode.entries = corvane::ListEntriesOf("JTMode");
  jt_mode.text = choice.mode == Mode::kPi4 ? std::string("PI4")
                                           : std::string(1, choice.submode);
  const int entry = corvane::ChosenEntry(jt_mode);
  if (entry < 0) {
    tones.error = std::string("--submode '") + choice.submode +
                  "' names no JT4 submode; use A to G";
    return tones;
  }
  inputs.submode_data =
      jt_mode.entries[static_cast<std::size_t>(entry)].item_data;
  const corvane::PlannedTones planned = corvane::BuildTonePlan(inputs);
  tones.hz = planned.tone_plan;
  tones.warning = planned.note;
  return tones;
}

}  // namespace beaconbench
