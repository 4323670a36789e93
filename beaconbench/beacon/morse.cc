// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/beacon/morse.h"

#include <array>

namespace beaconbench {
namespace {

// Turns text into timed key runs and back again, with one table serving both directions. Keying
// looks up each character's dots and dashes and carries the gap still owed into the next element,
// so no up run trails the last one. Reading collects elements into a code, and the length of an up
// run decides whether that code goes on, ends, or also ends a word. Text should pass
// FirstUnsendable before KeyText, which reports no error for a character without a code.
struct MorseEntry {
  char character;
  std::string_view code;
};

// ITU-R M.1677-1: the letters, the figures and the punctuation a beacon's
// identification may use (a callsign with "/", a locator, "DE", "=").
constexpr std::array<MorseEntry, 52> MorseTable = {{
    {'A', ".-"},      {'B', "-..."},   {'C', "-.-."},   {'D', "-.."},
    {'E', "."},       {'F', "..-."},   {'G', "--."},    {'H', "...."},
    {'I', ".."},      {'J', ".---"},   {'K', "-.-"},    {'L', ".-.."},
    {'M', "--"},      {'N', "-."},     {'O', "---"},    {'P', ".--."},
    {'Q', "--.-"},    {'R', ".-."},    {'S', "..."},    {'T', "-"},
    {'U', "..-"},     {'V', "...-"},   {'W', ".--"},    {'X', "-..-"},
    {'Y', "-.--"},    {'Z', "--.."},   {'0', "-----"},  {'1', ".----"},
    {'2', "..---"},   {'3', "...--"},  {'4', "....-"},  {'5', "....."},
    {'6', "-...."},   {'7', "--..."},  {'8', "---.."},  {'9', "----."},
    {'.', ".-.-.-"},  {',', "--..--"}, {':', "---..."}, {'?', "..--.."},
    {'\'', ".----."}, {'-', "-....-"}, {'/', "-..-."},  {'(', "-.--."},
    {')', "-.--.-"},  {'"', ".-..-."}, {'=', "-...-"},  {'+', ".-.-."},
    {'@', ".--.-."},  {'!', "-.-.--"}, {'&', ".-..."},  {';', "-.-.-."},
}};

char UpperCase(char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

}  // namespace

std::string_view MorseCodeOf(char character) {
  const char upper = UpperCase(character);
  for (const MorseEntry& entry : MorseTable) {
    if (entry.character == upper) return entry.code;
  }
  return {};
}

std::optional<char> CharacterOfMorse(std::string_view code) {
  for (const MorseEntry& entry : MorseTable) {
    if (entry.code == code) return entry.character;
  }
  return std::nullopt;
}

std::optional<char> FirstUnsendable(std::string_view text) {
  for (char c : text) {
    if (c != ' ' && MorseCodeOf(c).empty()) return c;
  }
  return std::nullopt;
}

Keying KeyText(std::string_view text) {
  Keying keying;
  // The gap owed before the next element: none at the start, and a word
  // gap once a space follows a character.
  int gap = 0;
  for (char c : text) {
    if (c == ' ') {
      // For "a e" the gap owed is 1 after the dot, 3 after the dash and 7 at the space, which
      // replaces the 3 rather than adding to it.
      if (!keying.empty()) gap = WordGapUnits;
      continue;
    }
    for (char element : MorseCodeOf(c)) {
      if (gap > 0) keying.push_back({false, gap});
      keying.push_back({true, element == '.' ? DotUnits : DashUnits});
      gap = ElementGapUnits;
    }
    if (gap < CharacterGapUnits) gap = CharacterGapUnits;
  }
  return keying;
}

int KeyingUnits(const Keying& keying) {
  int units = 0;
  for (const KeyRun& run : keying) units += run.units;
  return units;
}

std::string ReadKeying(const Keying& keying) {
  std::string text;
  std::string code;
  auto end_character = [&] {
    // An up run that follows no element, as at the start, must not produce a '*'.
    if (code.empty()) return;
    text += CharacterOfMorse(code).value_or('*');
    code.clear();
  };
  for (const KeyRun& run : keying) {
    if (run.down) {
      code += run.units < 2 ? '.' : '-';
    } else if (run.units >= 2) {
      // The character is closed before the space is added; the other way round, the space would
      // come before its own word's last letter.
      end_character();
      if (run.units >= 5) text += ' ';
    }
  }
  // A keying ends with the key down, so no gap has closed the last character.
  end_character();
  return text;
}

}  // namespace beaconbench
