// SPDX-License-Identifier: GPL-3.0-or-later
// The eight audio tones of a Calculate run.
#ifndef CORVANE_CORE_TONE_PLAN_H_
#define CORVANE_CORE_TONE_PLAN_H_

#include <array>
#include <cstdint>
#include <string_view>

#include "corvane/core/arithmetic.h"
#include "corvane/core/form.h"

namespace corvane {

// Hz: 0 to 3 data tones, 4 reference, 5 FSK CW key up, 6 key down, 7 aux.
//
// Each tone goes on the air at the Output Frequency plus its offset from
// the reference tone, TonePlan[i] - TonePlan[4], so the reference tone
// lands exactly on the Output Frequency. An SSB receiver tuned to the SSB
// carrier tuning point, the Output Frequency less TonePlan[4] Hz, hears
// tone i at TonePlan[i] Hz of audio.
using TonePlan = std::array<double, 8>;
inline constexpr int kToneCount = 8;
// The tone that lands on the Output Frequency.
inline constexpr int kReferenceTone = 4;

// The two ways the Config list lets the DDS make the tones.
//   kDirect:  the DDS is clocked by the Master Reference and puts out Fdds,
//             Fdds = word * Fref / 2^32;
//   kReverse: the DDS is clocked by an oscillator at Fdds that a loop
//             locks so that the DDS puts out the Master Reference,
//             Fdds = Fref * 2^32 / word.
// Each tone goes on the air at Fdds times the RF multiplication.
enum class DdsConfig { kDirect, kReverse };

// Hz the DDS stage runs at (Fdds, before the RF multiplication) for a
// tuning word, by the formulas above: the inverse of the rounding that
// makes the words, so that word and Fdds differ only by that rounding. In
// reverse a word of 0 gives 0 (nothing to lock to).
double WordFrequency(std::uint32_t word, DdsConfig config, double fref_hz);

// The item data of the selected JTMode entry: the JT4 tone spacing in
// units of 4.375 Hz, 0 or less for PI4.
using SubmodeData = std::int32_t;

// The spacing of the four data tones in Hz: SubmodeData units of 4.375 Hz
// for JT4, 234.375 Hz for PI4.
double ToneSpacing(SubmodeData submode_data);

struct BuiltTonePlan {
  // JTMode names no entry; nothing else is set then.
  bool no_submode = false;
  // kOverflow when a tone field holds a number too large for a double.
  Fault fault = Fault::kNone;
  TonePlan tone_plan{};
  SubmodeData submode_data = 0;
  // The note that the 800 Hz reference is meant for submode G, when
  // Ref800 is ticked with another one; empty otherwise.
  std::string_view note;
};

inline constexpr std::string_view kTone0Note =
    "Tone0 offset / wrong mode - check: the 800 Hz reference is meant for "
    "JT4G; pick G, or clear \"JT4G Reference Tone0 = 800Hz\"";

// What the tones are planned from: the submode and the four tone fields
// as numbers.
struct ToneInputs {
  SubmodeData submode_data = 0;  // of the JTMode entry
  bool ref800 = false;           // "JT4G Reference Tone0 = 800Hz"
  double ref_tone_hz = 1270;     // RefTone; 800 instead with ref800
  double up_tone_hz = 400;       // UpTone, the FSK CW key-up tone
  double down_tone_hz = 800;     // DownTone, the key-down tone
  double aux_tone_hz = 1000;     // SpTone
};

struct PlannedTones {
  TonePlan tone_plan{};
  // kTone0Note with ref800 and a submode other than G; empty otherwise.
  std::string_view note;
};

// The eight tones: the data tones around the centre 11025 / 1024 * 118
// Hz (1272.5 Hz with ref800, where 800 Hz is submode G's tone 0), the
// spacing ToneSpacing(submode_data) apart, then the four fields' tones.
PlannedTones BuildTonePlan(const ToneInputs& inputs);

// The tone plan of a form's JTMode, Ref800 and tone fields (RefTone,
// UpTone, DownTone, SpTone), as a Calculate run builds it: the fields
// read as numbers into ToneInputs. When Ref800 is ticked it sets RefTone
// to "800". On a fault, what it changed on the form before stays
// changed, and the note is given still.
BuiltTonePlan BuildTonePlan(Form& form);

}  // namespace corvane

#endif  // CORVANE_CORE_TONE_PLAN_H_
