// SPDX-License-Identifier: GPL-3.0-or-later
// The shape of a corvane listing, for checks that hold whatever the
// numbers are: a header line naming the lists' texts, eight tone lines of
// four hex bytes each, an empty line and the resolution, every number in
// its picture.
#ifndef CORVANE_TESTS_LISTING_SHAPE_H_
#define CORVANE_TESTS_LISTING_SHAPE_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace corvane::shape {

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Takes a number shown by a picture with `min_int` "0"s before the point
// and `min_decimals` to `decimals` places after it from the front of
// `text`; false when what is there is not such a number.
inline bool TakeNumber(std::string_view& text, size_t min_int,
                       size_t min_decimals, size_t decimals) {
  std::string_view t = text;
  const bool negative = t.starts_with('-');
  if (negative) t.remove_prefix(1);
  size_t int_digits = 0;
  while (int_digits < t.size() && IsDigit(t[int_digits])) ++int_digits;
  if (int_digits < min_int) return false;
  if (int_digits > min_int && t[0] == '0') return false;  // no extra zeros
  std::string_view int_part = t.substr(0, int_digits);
  t.remove_prefix(int_digits);
  std::string_view frac_part;
  if (t.starts_with('.')) {
    size_t n = 1;
    while (n < t.size() && IsDigit(t[n])) ++n;
    frac_part = t.substr(1, n - 1);
    t.remove_prefix(n);
  }
  if (frac_part.size() < min_decimals || frac_part.size() > decimals) {
    return false;
  }
  if (frac_part.size() > min_decimals && frac_part.back() == '0') return false;
  const bool zero = int_part.find_first_not_of('0') == std::string_view::npos &&
                    frac_part.find_first_not_of('0') == std::string_view::npos;
  if (negative && zero) return false;  // never "-0.0"
  text = t;
  return true;
}

inline bool Take(std::string_view& text, std::string_view piece) {
  if (!text.starts_with(piece)) return false;
  text.remove_prefix(piece.size());
  return true;
}

inline bool TakeToneLine(std::string_view& text, int tone) {
  if (!Take(text, "    de  0x")) return false;
  for (int byte = 0; byte < 4; ++byte) {
    if (byte > 0 && !Take(text, ", 0x")) return false;
    for (int k = 0; k < 2; ++k) {
      if (text.empty() || std::string_view("0123456789ABCDEF").find(text[0]) ==
                              std::string_view::npos) {
        return false;
      }
      text.remove_prefix(1);
    }
  }
  return Take(text, "    ;  Tone ") &&
         Take(text, std::string(1, static_cast<char>('0' + tone))) &&
         Take(text, "  ") && TakeNumber(text, 2, 7, 7) && Take(text, "MHz\r\n");
}

// How far the listing got: -1 when it is not a prefix of the full shape,
// else 0 for the header alone, 1 to 8 for that many tone lines, and 9 for
// the whole listing with its resolution.
inline int ListingProgress(std::string_view text, std::string_view config_text,
                           std::string_view mode_text) {
  std::string header = "FreqData" + std::string(32, ' ') + ";" +
                       std::string(config_text) + "   JT4" +
                       std::string(mode_text) + "   Ref ";
  if (!Take(text, header) || !TakeNumber(text, 1, 1, 3) ||
      !Take(text, "MHz\r\n")) {
    return -1;
  }
  int tones = 0;
  while (tones < 8 && !text.empty()) {
    if (!TakeToneLine(text, tones)) return -1;
    ++tones;
  }
  if (text.empty()) return tones;
  if (tones < 8 || !Take(text, "\r\nResolution  ") ||
      !TakeNumber(text, 1, 1, 3) || !Take(text, "Hz") || !text.empty()) {
    return -1;
  }
  return 9;
}

}  // namespace corvane::shape

#endif  // CORVANE_TESTS_LISTING_SHAPE_H_
