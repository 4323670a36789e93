// SPDX-License-Identifier: GPL-3.0-or-later
#include "talvor/core/line_input.h"

#include <algorithm>
#include <cstdint>

namespace talvor {
namespace {

bool IsControl(const TypedCharacter& c) {
  unsigned char b = static_cast<unsigned char>(c.byte);
  if (b < 0x20 || b == 0x7F) return true;
  // A well-formed C1 control (U+0080 to U+009F) is two bytes starting 0xC2.
  return c.shown.size() == 2 &&
         static_cast<unsigned char>(c.shown[0]) == 0xC2 &&
         static_cast<unsigned char>(c.shown[1]) < 0xA0;
}

}  // namespace

namespace {

std::string AddCharacters(LineInput& line,
                          const std::vector<TypedCharacter>& characters) {
  std::string echo;
  for (const TypedCharacter& c : characters) {
    if (IsControl(c) || line.text.size() >= MaxLineLength) continue;
    line.text.push_back(c.byte);
    line.shown += c.shown;
    line.shown_lengths.push_back(c.shown.size());
    echo += c.shown;
  }
  return echo;
}

std::string FlushPending(LineInput& line) {
  std::vector<TypedCharacter> characters;
  FinishUtf8(line.reader, characters);
  return AddCharacters(line, characters);
}

// Swallows the bytes of an escape sequence: CSI (ESC [ ... final), the
// Linux console's function keys (ESC [ [ x), SS3 (ESC O x) and Alt+key
// (ESC x). A control byte breaks a sequence off and is handled as typed.
bool SwallowEscape(LineInput& line, unsigned char byte) {
  using Escape = LineInput::Escape;
  if (line.escape == Escape::kNone) return false;
  if (byte < 0x20 || byte == 0x7F) {
    line.escape = Escape::kNone;
    return false;
  }
  switch (line.escape) {
    case Escape::kStart:
      line.escape = byte == '['   ? Escape::kCsi
                    : byte == 'O' ? Escape::kSs3
                                  : Escape::kNone;
      break;
    case Escape::kCsi:
      if (byte == '[') {
        line.escape = Escape::kLinuxFunction;
      } else if (byte >= 0x40) {
        line.escape = Escape::kNone;
      }
      break;
    default:
      line.escape = Escape::kNone;
      break;
  }
  return true;
}

}  // namespace

std::string EditLine(LineInput& line, unsigned char byte) {
  if (line.done || SwallowEscape(line, byte)) return "";
  if (byte >= 0x20 && byte != 0x7F) {
    std::vector<TypedCharacter> characters;
    ReadUtf8Byte(line.reader, byte, characters);
    return AddCharacters(line, characters);
  }
  std::string echo = FlushPending(line);
  if (byte == 0x1B) {
    line.escape = LineInput::Escape::kStart;
  } else if (byte == 0x7F || byte == '\b') {
    if (!line.text.empty()) {
      line.text.pop_back();
      line.shown.resize(line.shown.size() - line.shown_lengths.back());
      line.shown_lengths.pop_back();
      echo += "\b \b";
    }
  } else if (byte == '\n') {
    line.done = true;
    echo += "\r\n";
  }
  return echo;
}

void EndEscape(LineInput& line) { line.escape = LineInput::Escape::kNone; }

std::string FinishLine(LineInput& line) {
  if (line.done) return "";
  std::string echo = FlushPending(line);
  line.done = true;
  return echo + "\r\n";
}

}  // namespace talvor
