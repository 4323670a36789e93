// SPDX-License-Identifier: GPL-3.0-or-later
// A 5 by 7 pixel font for the waterfall's labels: digits, capitals, small
// letters and the few signs a frequency, a time or a message needs.
#ifndef BEACONBENCH_CHECK_BITMAP_FONT_H_
#define BEACONBENCH_CHECK_BITMAP_FONT_H_

#include <array>
#include <cstdint>

namespace beaconbench {

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;

// Row r (0 at the top) of a glyph; bit 4 is its leftmost pixel. A
// character the font lacks is drawn as '?'.
using Glyph = std::array<std::uint8_t, kGlyphHeight>;
const Glyph& GlyphOf(char c);

}  // namespace beaconbench

#endif  // BEACONBENCH_CHECK_BITMAP_FONT_H_
