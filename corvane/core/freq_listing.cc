// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/freq_listing.h"

#include "core/numbers.h"

namespace corvane::FreqListing {

void Begin(std::string& text1, std::string_view config_text,
           std::string_view jt_mode_text, double fref_hz) {
  text1 = "FreqData                                ;";
  text1 += config_text;
  text1 += "   JT4";
  text1 += jt_mode_text;
  text1 += "   Ref ";
  text1 += FormatNumber(fref_hz / 1000000, "##0.0##MHz");
  text1 += "\r\n";
}

Fault AddTone(std::string& text1, int tone_index, TuningWord tuning_word,
              double fdds, double mult) {
  double rf_hz;
  if (Fault fault = Multiply(fdds, mult, rf_hz); fault != Fault::kNone) {
    return fault;
  }
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  const auto bits = static_cast<std::uint32_t>(tuning_word);
  std::string line = "    de  0x";
  for (int byte = 3; byte >= 0; --byte) {
    const unsigned value = (bits >> (8 * byte)) & 0xFFu;
    line += kHexDigits[value >> 4];
    line += kHexDigits[value & 0xFu];
    if (byte > 0) line += ", 0x";
  }
  line += "  ";
  line += "  ;  Tone";
  line += FormatNumber(tone_index, " 0  ");
  line += FormatNumber(rf_hz / 1000000, "####00.0000000MHz");
  line += "\r\n";
  text1 += line;
  return Fault::kNone;
}

void AddResolution(std::string& text1, double resolution) {
  text1 += "\r\nResolution  ";
  text1 += FormatNumber(resolution, "##0.0##Hz");
}

}  // namespace corvane::FreqListing
