// SPDX-License-Identifier: GPL-3.0-or-later
// The beacon's audio tones, as corvane plans them for the DDS: the one
// copy of the tone plan, so that the sound and the tuning words agree.
#ifndef BEACONBENCH_BEACON_TONES_H_
#define BEACONBENCH_BEACON_TONES_H_

#include <string>
#include <string_view>

#include "beaconbench/beacon/modes.h"
#include "corvane/core/form.h"
#include "corvane/core/tone_plan.h"

namespace beaconbench {

// The indexes of corvane's tone plan: data tones 0 to 3, then these.
inline constexpr int ReferenceTone = corvane::kReferenceTone;
inline constexpr int KeyUpTone = 5;
inline constexpr int KeyDownTone = 6;

// What the user chose, as corvane's fields take it; an empty text leaves
// the field at corvane's initial text (1270, 400 and 800 Hz).
struct ToneChoice {
  Mode mode = Mode::kPi4;
  char submode = 'A';  // JT4's A to G
  std::string ref_tone{};
  std::string up_tone{};
  std::string down_tone{};
  bool ref800 = false;
};

struct BeaconTones {
  // Hz: the offset of each tone from the SSB receiver's carrier tuning
  // point, which is what a receiver in USB hears.
  corvane::TonePlan hz{};
  // corvane's note on Ref800 with a submode other than G, or empty.
  std::string warning;
  // Why the tones could not be planned, one line naming the option; empty
  // when they were.
  std::string error;
};

// Sets `form_text` to `text` unless it is empty; returns the error that
// names `option` when the text is not wholly a number or too large for
// one (corvane itself would read "400Hz" as 400 and only warn).
std::string FillField(std::string_view option, const std::string& text,
                      std::string& form_text);

// Fills the form's JTMode, Ref800 and tone fields from the choice;
// returns the error naming the option, or empty.
std::string FillToneFields(const ToneChoice& choice, corvane::Form& form);

// The tones of the choice by corvane's tone plan, the tones it leaves
// empty at corvane's initial texts. A tone text must be a whole number
// (corvane itself would read "400Hz" as 400 and only warn).
BeaconTones PlanBeaconTones(const ToneChoice& choice);

}  // namespace beaconbench

#endif  // BEACONBENCH_BEACON_TONES_H_
