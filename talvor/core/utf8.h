// SPDX-License-Identifier: GPL-3.0-or-later
// UTF-8 as talvor reads it from a terminal, a pipe or the command line:
// each character becomes one 8-bit character of the Windows-1252 code
// page, the one a message is made of.
#ifndef TALVOR_CORE_UTF8_H_
#define TALVOR_CORE_UTF8_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace talvor {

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

// The 8-bit character of a character the code page lacks (SUB).
inline constexpr char kOutsideCodePage = '\x1A';

// UTF-8 text as 8-bit characters, one per character.
std::string ToCodePage(std::string_view utf8);

}  // namespace talvor

#endif  // TALVOR_CORE_UTF8_H_
