// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/beacon/tones.h"

#include "corvane/core/arithmetic.h"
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

BeaconTones PlanBeaconTones(const ToneChoice& choice) {
  BeaconTones tones;
  corvane::Form form = corvane::InitialForm();
  tones.error = FillToneFields(choice, form);
  if (!tones.error.empty()) return tones;

  const corvane::BuiltTonePlan built = corvane::BuildTonePlan(form);
  if (built.no_submode) {
    tones.error = std::string("--submode '") + choice.submode +
                  "' names no JT4 submode; use A to G";
    return tones;
  }
  if (built.fault != corvane::Fault::kNone) {
    tones.error =
        std::string("the tone plan failed: ") + corvane::FaultText(built.fault);
    return tones;
  }
  tones.hz = built.tone_plan;
  tones.warning = built.note;
  return tones;
}

}  // namespace beaconbench
