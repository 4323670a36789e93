// SPDX-License-Identifier: GPL-3.0-or-later
#include "corvane/core/freq_listing.h"

#include "corvane/core/numbers.h"

namespace corvane::FreqListing {

// Builds the listing's text in two layers: functions that return a line, or part of one, without
// its line end, and Begin, AddTone and AddResolution, which put such lines into the caller's
// string. Begin has to come first because it assigns where the other two append. That string is
// the only state.
std::string HeaderComment(std::string_view config_text,
                          std::string_view jt_mode_text, double fref_hz) {
  std::string comment(config_text);
  comment += "   JT4";
  comment += jt_mode_text;
  comment += "   Ref ";
  comment += FormatNumber(fref_hz / 1000000, "##0.0##MHz");
  return comment;
}

std::string HeaderLine(std::string_view config_text,
                       std::string_view jt_mode_text, double fref_hz) {
  return "FreqData                                ;" +
         HeaderComment(config_text, jt_mode_text, fref_hz);
}

std::string ToneComment(int tone_index, double rf_mhz) {
  // The blanks in the first picture are literal text; the second pads to two integer digits and
  // keeps all seven decimals, so 5.5 shows as "05.5000000MHz".
  return "Tone" + FormatNumber(tone_index, " 0  ") +
         FormatNumber(rf_mhz, "####00.0000000MHz");
}

std::string ToneLine(int tone_index, TuningWord tuning_word, double rf_mhz) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  // Unsigned bits keep sign extension out of the shifts: -1 prints four 0xFF bytes, and 0x12345678
  // prints 0x12, 0x34, 0x56, 0x78.
  const auto bits = static_cast<std::uint32_t>(tuning_word);
  std::string line = "    de  0x";
  for (int byte = 3; byte >= 0; --byte) {
    const unsigned value = (bits >> (8 * byte)) & 0xFFu;
    line += kHexDigits[value >> 4];
    line += kHexDigits[value & 0xFu];
    if (byte > 0) line += ", 0x";
  }
  line += "    ;  ";
  line += ToneComment(tone_index, rf_mhz);
  return line;
}

std::string ResolutionText(double resolution) {
  return "Resolution  " + FormatNumber(resolution, "##0.0##Hz");
}

void Begin(std::string& text1, std::string_view config_text,
           std::string_view jt_mode_text, double fref_hz) {
  text1 = HeaderLine(config_text, jt_mode_text, fref_hz) + "\r\n";
}

Fault AddTone(std::string& text1, int tone_index, TuningWord tuning_word,
              double fdds, double mult) {
  const Checked rf_hz = Checked(fdds) * mult;
  if (rf_hz.failed()) return rf_hz.fault;
  text1 += ToneLine(tone_index, tuning_word, rf_hz.value / 1000000) + "\r\n";
  return Fault::kNone;
}

void AddResolution(std::string& text1, double resolution) {
  // A tone line already ends in CR LF, so this further one makes the empty line.
  text1 += "\r\n" + ResolutionText(resolution);
}

}  // namespace corvane::FreqListing
