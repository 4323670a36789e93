// SPDX-License-Identifier: GPL-3.0-or-later
#include "corvane/core/tone_plan.h"

#include <optional>
#include <string>

#include "corvane/core/numbers.h"

namespace corvane {

double WordFrequency(std::uint32_t word, DdsConfig config, double fref_hz) {
  constexpr double kTwoTo32 = 4294967296.0;
  if (config == DdsConfig::kDirect) return word * fref_hz / kTwoTo32;
  return word == 0 ? 0 : fref_hz * kTwoTo32 / word;
}

double ToneSpacing(SubmodeData submode_data) {
  return submode_data > 0 ? submode_data * 4.375 : 234.375;
}

BuiltTonePlan BuildTonePlan(Form& form) {
  BuiltTonePlan built;
  const int entry = ChosenEntry(form.JTMode);
  if (entry < 0) {
    built.no_submode = true;
    return built;
  }
  const SubmodeData d =
      form.JTMode.entries[static_cast<std::size_t>(entry)].item_data;
  built.submode_data = d;

  double centre = 11025.0 / 1024.0 * 118.0;
  if (form.Ref800 != 0) {
    // 800 Hz is data tone 0 of submode G around this centre, which is why
    // any other submode deserves a warning.
    centre = 1272.5;
    form.RefTone = "800";
    if (d != 72) built.note = kTone0Note;
  }

  TonePlan& plan = built.tone_plan;
  if (d > 0) {
    const double spacing_units = d;
    plan[0] = centre - (1.5 * spacing_units) * 4.375;
    plan[1] = centre - (0.5 * spacing_units) * 4.375;
    plan[2] = centre + (0.5 * spacing_units) * 4.375;
    plan[3] = centre + (1.5 * spacing_units) * 4.375;
  } else {
    plan[0] = centre - 117.1875;
    plan[1] = centre + 117.1875;
    plan[2] = centre + 351.5625;
    plan[3] = centre + 585.9375;
  }

  const std::string* fields[] = {&form.RefTone, &form.UpTone, &form.DownTone,
                                 &form.SpTone};
  for (int k = 0; k < 4; ++k) {
    const std::optional<double> tone = ReadNumber(*fields[k]);
    if (!tone) {
      built.fault = Fault::kOverflow;
      return built;
    }
    plan[4 + k] = *tone;
  }
  return built;
}

}  // namespace corvane
