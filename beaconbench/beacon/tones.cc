// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/beacon/tones.h"

#include "corvane/core/arithmetic.h"
#include "corvane/core/form.h"
#include "corvane/core/numbers.h"

namespace beaconbench {

BeaconTones PlanBeaconTones(const ToneChoice& choice) {
  BeaconTones tones;
  corvane::Form form = corvane::InitialForm();
  form.JTMode.text = choice.mode == Mode::kPi4 ? std::string("PI4")
                                               : std::string(1, choice.submode);
  form.JTMode.list_index = -1;
  form.Ref800 = choice.ref800 ? 1 : 0;

  struct Field {
    const char* option;
    const std::string& text;
    std::string& form_text;
  };
  const Field fields[] = {{"--ref-tone", choice.ref_tone, form.RefTone},
                          {"--up-tone", choice.up_tone, form.UpTone},
                          {"--down-tone", choice.down_tone, form.DownTone}};
  for (const Field& field : fields) {
    if (field.text.empty()) continue;
    if (!corvane::IsWholeNumber(field.text)) {
      tones.error =
          std::string(field.option) + " '" + field.text + "' is not a number";
      return tones;
    }
    if (!corvane::ReadNumber(field.text)) {
      tones.error =
          std::string(field.option) + " '" + field.text + "' is too large";
      return tones;
    }
    field.form_text = field.text;
  }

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
