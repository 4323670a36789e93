// SPDX-License-Identifier: GPL-3.0-or-later
#include "corvane/core/tone_plan.h"

#include <optional>
#include <string>
#include <utility>

#include "corvane/core/numbers.h"

namespace corvane {

// Plans a run's eight tones and turns a tuning word back into the frequency of the DDS stage. The
// overload taking a form reads its fields into ToneInputs and leaves the arithmetic and the note
// to the overload taking numbers. The two configurations are reciprocal: a word of 2147483648
// gives half of fref_hz in direct and twice fref_hz in reverse, where 0 is caught before the
// division.
double WordFrequency(std::uint32_t word, DdsConfig config, double fref_hz) {
  constexpr double kTwoTo32 = 4294967296.0;
  if (config == DdsConfig::kDirect) return word * fref_hz / kTwoTo32;
  return word == 0 ? 0 : fref_hz * kTwoTo32 / word;
}

double ToneSpacing(SubmodeData submode_data) {
  return submode_data > 0 ? submode_data * 4.375 : 234.375;
}

PlannedTones BuildTonePlan(const ToneInputs& inputs) {
  PlannedTones planned;
  const SubmodeData d = inputs.submode_data;
  double centre = 11025.0 / 1024.0 * 118.0;
  if (inputs.ref800) {
    // 800 Hz is data tone 0 of submode G around this centre, which is why
    // any other submode deserves a warning.
    centre = 1272.5;
    // With 72 units the spacing is 72 * 4.375 = 315 Hz, and tone 0 lies 1.5 * 315 = 472.5 Hz below
    // 1272.5, at 800 Hz.
    if (d != 72) planned.note = kTone0Note;
  }

  TonePlan& plan = planned.tone_plan;
  if (d > 0) {
    const double spacing_units = d;
    plan[0] = centre - (1.5 * spacing_units) * 4.375;
    plan[1] = centre - (0.5 * spacing_units) * 4.375;
    plan[2] = centre + (0.5 * spacing_units) * 4.375;
    plan[3] = centre + (1.5 * spacing_units) * 4.375;
  } else {
    // The steps are 234.375 Hz, but the centre lies midway between tones 0 and 1, not in the
    // middle of all four as above.
    plan[0] = centre - 117.1875;
    plan[1] = centre + 117.1875;
    plan[2] = centre + 351.5625;
    plan[3] = centre + 585.9375;
  }
  plan[4] = inputs.ref800 ? 800 : inputs.ref_tone_hz;
  plan[5] = inputs.up_tone_hz;
  plan[6] = inputs.down_tone_hz;
  plan[7] = inputs.aux_tone_hz;
  return planned;
}

BuiltTonePlan BuildTonePlan(Form& form) {
  BuiltTonePlan built;
  const int entry = ChosenEntry(form.JTMode);
  if (entry < 0) {
    built.no_submode = true;
    return built;
  }
  ToneInputs inputs;
  inputs.submode_data =
      form.JTMode.entries[static_cast<std::size_t>(entry)].item_data;
  inputs.ref800 = form.Ref800 != 0;
  built.submode_data = inputs.submode_data;
  // Has to precede the loop, which reads the reference tone back from this field.
  if (inputs.ref800) form.RefTone = "800";
  const std::pair<const std::string*, double*> fields[] = {
      {&form.RefTone, &inputs.ref_tone_hz},
      {&form.UpTone, &inputs.up_tone_hz},
      {&form.DownTone, &inputs.down_tone_hz},
      {&form.SpTone, &inputs.aux_tone_hz}};
  for (const auto& [text, hz] : fields) {
    const std::optional<double> tone = ReadNumber(*text);
    if (!tone) {
      built.fault = Fault::kOverflow;
      // Fields not yet read still hold their defaults here, which does not matter: the note
      // depends only on the submode and ref800.
      built.note = BuildTonePlan(inputs).note;
      return built;
    }
    *hz = *tone;
  }
  const PlannedTones planned = BuildTonePlan(inputs);
  built.tone_plan = planned.tone_plan;
  built.note = planned.note;
  return built;
}

}  // namespace corvane
