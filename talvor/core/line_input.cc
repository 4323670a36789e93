// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/line_input.h"

#include <algorithm>
#include <cstdint>

#include "core/command_line.h"

namespace talvor {
namespace {

constexpr char kUnknownCharacter = '?';
constexpr std::string_view kReplacementShown = "\xEF\xBF\xBD";

// Windows-1252 bytes 0x80 to 0x9F; 0 marks the five it leaves undefined,
// which keep their Latin-1 code points.
constexpr uint16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char CodePageByte(uint32_t code_point) {
  if (code_point < 0x80 || (code_point >= 0xA0 && code_point <= 0xFF)) {
    return static_cast<char>(code_point);
  }
  for (int i = 0; i < 32; ++i) {
    if (kWindows1252High[i] == code_point ||
        (kWindows1252High[i] == 0 && code_point == 0x80u + i)) {
      return static_cast<char>(0x80 + i);
    }
  }
  return kUnknownCharacter;
}

size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

void EmitInvalid(std::string_view bytes, std::vector<TypedCharacter>& out) {
  for (char b : bytes) out.push_back({b, std::string(kReplacementShown)});
}

// Decodes a complete sequence; overlong forms, surrogates and values above
// U+10FFFF count as invalid bytes.
void EmitSequence(const std::string& bytes, std::vector<TypedCharacter>& out) {
  uint32_t code_point = static_cast<unsigned char>(bytes[0]);
  if (bytes.size() > 1) code_point &= 0x7Fu >> bytes.size();
  for (size_t i = 1; i < bytes.size(); ++i) {
    code_point =
        (code_point << 6) | (static_cast<unsigned char>(bytes[i]) & 0x3F);
  }
  static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code_point < kSmallest[bytes.size()] || code_point > 0x10FFFF ||
      (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    EmitInvalid(bytes, out);
    return;
  }
  out.push_back({CodePageByte(code_point), bytes});
}

bool IsControl(const TypedCharacter& c) {
  unsigned char b = static_cast<unsigned char>(c.byte);
  if (b < 0x20 || b == 0x7F) return true;
  // A well-formed C1 control (U+0080 to U+009F) is two bytes starting 0xC2.
  return c.shown.size() == 2 &&
         static_cast<unsigned char>(c.shown[0]) == 0xC2 &&
         static_cast<unsigned char>(c.shown[1]) < 0xA0;
}

}  // namespace

void ReadUtf8Byte(Utf8Reader& reader, unsigned char byte,
                  std::vector<TypedCharacter>& out) {
  bool continuation = (byte & 0xC0) == 0x80;
  if (!reader.pending.empty() && !continuation) FinishUtf8(reader, out);
  if (reader.pending.empty()) {
    size_t length = SequenceLength(byte);
    if (length == 0) {
      EmitInvalid(std::string_view(reinterpret_cast<char*>(&byte), 1), out);
      return;
    }
    reader.expected = length;
  }
  reader.pending.push_back(static_cast<char>(byte));
  if (reader.pending.size() == reader.expected) {
    EmitSequence(reader.pending, out);
    reader.pending.clear();
  }
}

void FinishUtf8(Utf8Reader& reader, std::vector<TypedCharacter>& out) {
  EmitInvalid(reader.pending, out);
  reader.pending.clear();
}

std::vector<TypedCharacter> DecodeUtf8(std::string_view utf8) {
  Utf8Reader reader;
  std::vector<TypedCharacter> characters;
  for (char b : utf8) {
    ReadUtf8Byte(reader, static_cast<unsigned char>(b), characters);
  }
  FinishUtf8(reader, characters);
  return characters;
}

std::string ToCodePage(std::string_view utf8) {
  std::string text;
  for (const TypedCharacter& c : DecodeUtf8(utf8)) text.push_back(c.byte);
  return text;
}

namespace {

void AppendCapped(std::string& tail, std::string_view text) {
  tail.append(text.substr(0, MaxTailBytes - tail.size()));
}

}  // namespace

std::string JoinCommandTail(int argc, const char* const* argv) {
  std::string tail;
  // While options are read, a value that holds a space goes in double
  // quotes, so that it stays one word once the arguments are joined.
  bool options = false;
  bool value_next = false;
  for (int i = 1; i < argc && tail.size() < MaxTailBytes; ++i) {
    std::string_view arg = argv[i];
    if (tail.empty()) {
      arg.remove_prefix(std::min(arg.find_first_not_of(' '), arg.size()));
      if (arg.empty()) continue;
      options = TakesValue(arg);
    } else {
      tail.push_back(' ');
    }
    size_t quote_from = std::string_view::npos;
    if (options) {
      if (value_next) {
        value_next = false;
        quote_from = 0;
      } else if (arg == "--" || !arg.starts_with('-')) {
        options = false;
      } else if (size_t equals = arg.find('='); equals != arg.npos) {
        quote_from = equals + 1;
      } else {
        value_next = TakesValue(arg);
      }
    }
    if (quote_from == std::string_view::npos ||
        arg.find(' ', quote_from) == std::string_view::npos) {
      AppendCapped(tail, arg);
    } else {
      AppendCapped(tail, arg.substr(0, quote_from));
      AppendCapped(tail, "\"");
      AppendCapped(tail, arg.substr(quote_from));
      AppendCapped(tail, "\"");
    }
  }
  return tail;
}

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
