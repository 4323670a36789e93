// SPDX-License-Identifier: GPL-3.0-or-later
// The eight audio tones of a Calculate run and the warning line that the
// run's steps share.
#ifndef CORVANE_CORE_TONE_PLAN_H_
#define CORVANE_CORE_TONE_PLAN_H_

#include <array>
#include <cstdint>
#include <string_view>

#include "core/arithmetic.h"
#include "core/form.h"

namespace corvane {

// Hz: 0 to 3 data tones, 4 reference, 5 FSK CW key up, 6 key down, 7 aux.
using TonePlan = std::array<double, 8>;

// The item data of the selected JTMode entry: the JT4 tone spacing in
// units of 4.375 Hz, 0 or less for PI4.
using SubmodeData = std::int32_t;

struct BuiltTonePlan {
  // kNoSubmode when JTMode names no entry, kOverflow when a tone
  // field holds a number too large for a double.
  Fault fault = Fault::kNone;
  TonePlan tone_plan{};
  SubmodeData submode_data = 0;
};

// The label keeps the last caption it was given, so of several warnings
// in one run the user sees the last.
void ShowWarning(Label& warning, std::string_view text);

// Reads JTMode, Ref800 and the tone fields of `form`; sets RefTone to
// "800" and may warn when Ref800 is ticked. On a fault, what it changed
// on the form before stays changed.
BuiltTonePlan BuildTonePlan(Form& form);

}  // namespace corvane

#endif  // CORVANE_CORE_TONE_PLAN_H_
