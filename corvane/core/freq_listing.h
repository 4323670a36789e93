// SPDX-License-Identifier: GPL-3.0-or-later
// The listing of Text1: a header line, eight PIC assembler `de` lines with
// the four bytes of each tuning word, most significant first, an empty
// line and the resolution. Lines end in CR LF, the last one in nothing.
// Each call has written the text when it returns, so a run that ends early
// leaves the lines written so far.
//
// The pieces of the lines are exported too, so that the other renderings
// of a run (output_formats) show the same texts as the listing.
#ifndef CORVANE_CORE_FREQ_LISTING_H_
#define CORVANE_CORE_FREQ_LISTING_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "corvane/core/arithmetic.h"

namespace corvane {

// A DDS tuning word; the listing shows its 32-bit two's complement.
using TuningWord = std::int32_t;

namespace FreqListing {

// The header line's comment: "Direct Freq Gen   JT4D   Ref 300.0MHz".
std::string HeaderComment(std::string_view config_text,
                          std::string_view jt_mode_text, double fref_hz);
// The header line without its line end: the label FreqData, then the
// comment.
std::string HeaderLine(std::string_view config_text,
                       std::string_view jt_mode_text, double fref_hz);

// A tone line's comment, "Tone 0  2320.0999414MHz", and the whole line
// without its line end.
std::string ToneComment(int tone_index, double rf_mhz);
std::string ToneLine(int tone_index, TuningWord tuning_word, double rf_mhz);

// "Resolution  0.838Hz".
std::string ResolutionText(double resolution);

// Replaces the whole of `text1`, whatever the user typed into it.
void Begin(std::string& text1, std::string_view config_text,
           std::string_view jt_mode_text, double fref_hz);

// Appends tone `tone_index`'s line. Its comment shows the tone's target RF
// frequency fdds * mult, which can overflow; then nothing is appended.
Fault AddTone(std::string& text1, int tone_index, TuningWord tuning_word,
              double fdds, double mult);

void AddResolution(std::string& text1, double resolution);

}  // namespace FreqListing
}  // namespace corvane

#endif  // CORVANE_CORE_FREQ_LISTING_H_
