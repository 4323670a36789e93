// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/message.h"

#include "beacon_encoder.h"

namespace talvor {

// The raw text is counted bytes, in which a NUL is a character like any
// other (it packs as a space), so it does not go through the library's
// normaliser, which stops at the first NUL.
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
  // Exactly eight characters for the packer, whatever it is given.
  MessageText eight = text;
  eight.resize(PI4_MESSAGE_LENGTH, ' ');
  return static_cast<PackedValue>(pi4_pack_message(eight.data()));
}

DecodedMessage UnpackMessage(PackedValue value) {
  // The packer's base-38 digits, the last character least significant.
  const auto base = static_cast<PackedValue>(SymbolAlphabet.size());
  DecodedMessage text(8, ' ');
  for (int n = 7; n >= 0; --n) {
    text[n] = SymbolAlphabet[value % base];
    value /= base;
  }
  return text;
}

}  // namespace talvor
