#include "core/message.h"

#include <array>

namespace talvor {
namespace {

constexpr int64_t kBase = 38;
constexpr int64_t kSpaceCode = 36;

// Every 8-bit character's code; those outside the alphabet count as space.
constexpr std::array<uint8_t, 256> CharacterCodes() {
  std::array<uint8_t, 256> codes{};
  codes.fill(kSpaceCode);
  for (size_t code = 0; code < SymbolAlphabet.size(); ++code) {
    codes[static_cast<unsigned char>(SymbolAlphabet[code])] =
        static_cast<uint8_t>(code);
  }
  return codes;
}

constexpr std::array<uint8_t, 256> kCharacterCodes = CharacterCodes();

}  // namespace

MessageText NormaliseMessage(std::string_view raw) {
  MessageText text(8, ' ');
  for (size_t i = 0; i < raw.size() && i < text.size(); ++i) {
    char c = raw[i];
    // Only a to z are mapped: nothing else upper-cases into the alphabet.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    text[i] = c;
  }
  return text;
}

PackedValue PackMessage(const MessageText& text) {
  PackedValue value = 0;
  for (char c : text) {
    value = value * kBase + kCharacterCodes[static_cast<unsigned char>(c)];
  }
  return value;
}

DecodedMessage UnpackMessage(PackedValue value) {
  DecodedMessage text(8, ' ');
  for (int n = 7; n >= 0; --n) {
    text[n] = SymbolAlphabet[value % kBase];
    value /= kBase;
  }
  return text;
}

}  // namespace talvor
