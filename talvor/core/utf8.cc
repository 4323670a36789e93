// SPDX-License-Identifier: GPL-3.0-or-later
#include "talvor/core/utf8.h"

#include <cstdint>

namespace talvor {
namespace {

// A character the code page lacks (Ω, a fullwidth letter) becomes SUB,
// which neither mode's alphabet holds, so it is sent as a space with a
// note or refused, never sent as something else; '?' is a JT4 character.
constexpr char kUnknownCharacter = kOutsideCodePage;
constexpr std::string_view kReplacementShown = "\xEF\xBF\xBD";

// Windows-1252 bytes 0x80 to 0x9F; 0 marks the five it leaves undefined,
// which keep their Latin-1 code points.
constexpr uint16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// ASCII and U+00A0 to U+00FF keep their value. U+20AC is found at index 0 and becomes 0x80, U+0081
// matches the undefined slot 1 and becomes 0x81, and U+0080 becomes '?' because its slot is taken.
char CodePageByte(uint32_t code_point) {
  if (code_point < 0x80 || (code_point >= 0xA0 && code_point <= 0xFF)) {
    return static_cast<char>(code_point);
  }
  for (int i = 0; i < 32; ++i) {
    // A 0 entry cannot match by value, since code point 0 has already returned above.
    if (kWindows1252High[i] == code_point ||
        (kWindows1252High[i] == 0 && code_point == 0x80u + i)) {
      return static_cast<char>(0x80 + i);
    }
  }
  return kUnknownCharacter;
}

// 0 means the byte cannot start a sequence: a continuation byte, 0xC0 or 0xC1 (overlong only), or
// 0xF5 and up (beyond U+10FFFF).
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
  // Drops the length marker from the lead byte: the mask is 0x1F for two bytes, 0x0F for three and
  // 0x07 for four.
  if (bytes.size() > 1) code_point &= 0x7Fu >> bytes.size();
  for (size_t i = 1; i < bytes.size(); ++i) {
    code_point =
        (code_point << 6) | (static_cast<unsigned char>(bytes[i]) & 0x3F);
  }
  // Indexed by sequence length: E0 80 80 decodes to 0, below 0x800, so it gives three invalid
  // characters.
  static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code_point < kSmallest[bytes.size()] || code_point > 0x10FFFF ||
      (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    EmitInvalid(bytes, out);
    return;
  }
  out.push_back({CodePageByte(code_point), bytes});
}

}  // namespace

void ReadUtf8Byte(Utf8Reader& reader, unsigned char byte,
                  std::vector<TypedCharacter>& out) {
  bool continuation = (byte & 0xC0) == 0x80;
  // The byte that breaks off a sequence is not lost: E2 82 41 gives two invalid characters, then
  // 'A' read afresh as a lead byte.
  if (!reader.pending.empty() && !continuation) FinishUtf8(reader, out);
  if (reader.pending.empty()) {
    size_t length = SequenceLength(byte);
    if (length == 0) {
      EmitInvalid(std::string_view(reinterpret_cast<char*>(&byte), 1), out);
      return;
    }
    reader.expected = length;
  }
  // An ASCII byte expects length 1, so it completes at once.
  reader.pending.push_back(static_cast<char>(byte));
  if (reader.pending.size() == reader.expected) {
    EmitSequence(reader.pending, out);
    reader.pending.clear();
  }
}

// Adds nothing when no sequence is pending, so calling it twice is harmless.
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

}  // namespace talvor
