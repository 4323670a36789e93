// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef BEACONBENCH_BEACON_MORSE_H_
#define BEACONBENCH_BEACON_MORSE_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace beaconbench {

// International Morse code with PARIS timing: a dot is one unit, a dash
// three, the gap inside a character one, between characters three and
// between words seven. "PARIS " is 50 units, so at W words per minute a
// unit lasts 60 / (50 W) = 1.2 / W seconds.
inline constexpr int DotUnits = 1;
inline constexpr int DashUnits = 3;
inline constexpr int ElementGapUnits = 1;
inline constexpr int CharacterGapUnits = 3;
inline constexpr int WordGapUnits = 7;

inline constexpr double UnitSeconds(double words_per_minute) {
  return 1.2 / words_per_minute;
}

// One stretch of the key, down (sending) or up, a whole number of units.
struct KeyRun {
  bool down = false;
  int units = 0;

  friend bool operator==(const KeyRun&, const KeyRun&) = default;
};
// Starts and ends with the key down; runs alternate down and up.
using Keying = std::vector<KeyRun>;

// The dots and dashes of one character, as ".-" for A; lower case is
// read as upper case. Empty when Morse has no code for it.
std::string_view MorseCodeOf(char character);
// The character of a code such as ".-", in upper case; nullopt when the
// code is none of the table's.
std::optional<char> CharacterOfMorse(std::string_view code);

// The first character of text that Morse cannot send (spaces separate
// words and are fine); nullopt when all can be sent.
std::optional<char> FirstUnsendable(std::string_view text);

// The keying of a text of words separated by spaces (any number of them,
// leading and trailing ones ignored). Every character must be sendable
// (see FirstUnsendable); an empty or blank text keys nothing.
Keying KeyText(std::string_view text);
// The number of units KeyText(text) lasts.
int KeyingUnits(const Keying& keying);

// The text of a keying, read back: down runs of one unit are dots and of
// more are dashes; up runs of under two units separate elements, of under
// five characters, and longer ones words. A code that is not in the
// table reads as '*', which Morse cannot send.
std::string ReadKeying(const Keying& keying);

}  // namespace beaconbench

#endif  // BEACONBENCH_BEACON_MORSE_H_
