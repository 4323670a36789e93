// SPDX-License-Identifier: GPL-3.0-or-later
#include "talvor/core/line_input.h"

#include <algorithm>
#include <cstdint>

namespace talvor {
namespace {

constexpr std::string_view kControlShown = "\xEF\xBF\xBD";

// By what was typed, not by its 8-bit character: one the code page lacks
// is SUB there, and no control character.
bool IsControl(const TypedCharacter& c) {
  if (c.shown.size() == 1) {
    const auto b = static_cast<unsigned char>(c.shown[0]);
    return b < 0x20 || b == 0x7F;
  }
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

namespace {

// A piped character as the line keeps it; a control character is shown
// as U+FFFD, so that none reaches the terminal the report is shown on.
void AddPiped(LineInput& line, const TypedCharacter& c) {
  if (line.text.size() >= MaxLineLength) return;
  const std::string_view shown = IsControl(c) ? kControlShown : c.shown;
  line.text.push_back(c.byte);
  line.shown += shown;
  line.shown_lengths.push_back(shown.size());
}

}  // namespace

size_t TakePipedBytes(LineInput& line, std::string_view block) {
  if (line.done || block.empty()) return 0;
  const size_t feed = block.find('\n');
  std::string_view part = block.substr(0, feed);
  std::vector<TypedCharacter> characters;
  characters.reserve(part.size() + 1);
  // A CR that ended the last block is the line's, unless the line feed
  // follows it at once.
  if (line.cr_held) {
    line.cr_held = false;
    if (feed != 0) ReadUtf8Byte(line.reader, '\r', characters);
  }
  const bool ends_in_cr = !part.empty() && part.back() == '\r';
  if (ends_in_cr) part.remove_suffix(1);
  for (char b : part) {
    ReadUtf8Byte(line.reader, static_cast<unsigned char>(b), characters);
  }
  if (feed != block.npos) FinishUtf8(line.reader, characters);
  for (const TypedCharacter& c : characters) AddPiped(line, c);
  if (feed == block.npos) {
    line.cr_held = ends_in_cr;
    return block.size();
  }
  line.done = true;
  return feed + 1;
}

void EndEscape(LineInput& line) { line.escape = LineInput::Escape::kNone; }

std::string FinishLine(LineInput& line) {
  if (line.done) return "";
  if (line.cr_held) {
    // A CR with nothing after it is part of the line.
    line.cr_held = false;
    std::vector<TypedCharacter> characters;
    ReadUtf8Byte(line.reader, '\r', characters);
    FinishUtf8(line.reader, characters);
    for (const TypedCharacter& c : characters) AddPiped(line, c);
    line.done = true;
    return "\r\n";
  }
  std::string echo = FlushPending(line);
  line.done = true;
  return echo + "\r\n";
}

}  // namespace talvor
