#include "core/message.h"

namespace talvor {
namespace {

constexpr int64_t kBase = 38;
constexpr int64_t kSpaceCode = 36;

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
    size_t code = SymbolAlphabet.find(c);
    value = value * kBase + (code == std::string_view::npos
                                 ? kSpaceCode
                                 : static_cast<int64_t>(code));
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
