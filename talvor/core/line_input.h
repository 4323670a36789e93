// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVOR_CORE_LINE_INPUT_H_
#define TALVOR_CORE_LINE_INPUT_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "talvor/core/utf8.h"

namespace talvor {

inline constexpr size_t MaxLineLength = 10000;

// The prompt's line editor, fed byte by byte from the keyboard or a pipe.
struct LineInput {
  enum class Escape { kNone, kStart, kCsi, kLinuxFunction, kSs3 };
  std::string text;   // one 8-bit character per character typed
  std::string shown;  // the same characters as they appear on screen
  std::vector<size_t> shown_lengths;
  Utf8Reader reader;
  Escape escape = Escape::kNone;
  bool done = false;
};

// Applies one byte and returns what to write at the cursor to show it.
std::string EditLine(LineInput& line, unsigned char byte);
// Called when no byte followed for a while: a partial escape sequence was
// a lone Escape key and ends here.
void EndEscape(LineInput& line);
// End of input: finishes a pending character and the line.
std::string FinishLine(LineInput& line);

}  // namespace talvor

#endif  // TALVOR_CORE_LINE_INPUT_H_
