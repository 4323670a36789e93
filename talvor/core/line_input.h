// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVOR_CORE_LINE_INPUT_H_
#define TALVOR_CORE_LINE_INPUT_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace talvor {

inline constexpr size_t MaxLineLength = 10000;
// The most of a command tail that is looked at: eight characters are all
// a message keeps, so arguments of any size cost no more memory than this.
inline constexpr size_t MaxTailBytes = 4096;

// Decoding state for UTF-8 arriving a byte at a time.
struct Utf8Reader {
  std::string pending;
  size_t expected = 0;
};

// One decoded character: its 8-bit code page byte and what shows it on a
// UTF-8 screen.
struct TypedCharacter {
  char byte;
  std::string shown;
};

// Feeds one byte; appends every character that byte completes (several when
// it breaks off an invalid sequence, each byte of which counts as one).
void ReadUtf8Byte(Utf8Reader& reader, unsigned char byte,
                  std::vector<TypedCharacter>& out);
// Ends the input: an unfinished sequence counts byte by byte.
void FinishUtf8(Utf8Reader& reader, std::vector<TypedCharacter>& out);

// A whole UTF-8 text, character by character.
std::vector<TypedCharacter> DecodeUtf8(std::string_view utf8);

// UTF-8 text as 8-bit characters, one per character.
std::string ToCodePage(std::string_view utf8);

// The arguments after the program name, joined by single spaces, leading
// spaces dropped; empty when they hold nothing but spaces. At most
// MaxTailBytes are kept. Where the first argument is an option with a
// value, an option value that holds a space is put in double quotes.
std::string JoinCommandTail(int argc, const char* const* argv);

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
