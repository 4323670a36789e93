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
  bool cr_held = false;  // a piped CR that may begin a CR LF line end
  bool done = false;
};

// Applies one byte and returns what to write at the cursor to show it.
std::string EditLine(LineInput& line, unsigned char byte);
// Called when no byte followed for a while: a partial escape sequence was
// a lone Escape key and ends here.
void EndEscape(LineInput& line);
// A block of a line from a pipe or a file, taken at once. Such a line
// follows the command line's rules, not the keyboard's: every byte is
// part of the message, control characters included (the mode decides
// what becomes of them), and there are no editing keys. A line feed ends
// it, and a CR just before the line feed belongs to the line end (CR LF).
// Returns how many bytes of `block` were taken: all of them, or those up
// to and with the line feed.
size_t TakePipedBytes(LineInput& line, std::string_view block);
// End of input: finishes a pending character and the line.
std::string FinishLine(LineInput& line);

}  // namespace talvor

#endif  // TALVOR_CORE_LINE_INPUT_H_
