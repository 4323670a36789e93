// SPDX-License-Identifier: GPL-3.0-or-later
#include "talvor/core/message.h"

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
  char text[PI4_MESSAGE_LENGTH + 1];
  pi4_unpack_message(static_cast<uint64_t>(value), text);
  return DecodedMessage(text, PI4_MESSAGE_LENGTH);
}

std::string SentAsNotice(std::string_view raw, const DecodedMessage& sent,
                         bool quotes_kept) {
  const std::string head = "Sent as '" + sent + "': ";
  // Spaces after the closing quote are the tail's, not the message's.
  const std::string_view quoted = raw.substr(0, raw.find_last_not_of(' ') + 1);
  if (quotes_kept && quoted.size() > 2 && quoted.front() == '"' &&
      quoted.back() == '"') {
    return head + "the quotes are part of the message; type talvor " +
           std::string(quoted.substr(1, quoted.size() - 2));
  }
  const bool cut = raw.size() > sent.size() &&
                   raw.find_first_not_of(' ', sent.size()) != raw.npos;
  const MessageText typed = NormaliseMessage(raw);
  bool outside = false;
  for (size_t i = 0; i < typed.size(); ++i) {
    outside = outside || typed[i] != sent[i];
  }
  const std::string outside_text =
      "characters other than 0-9, A-Z, space and / are sent as spaces";
  if (cut && outside) return head + "cut after 8 characters; " + outside_text;
  if (cut) return head + "cut after 8 characters";
  if (outside) return head + outside_text;
  return "";
}

}  // namespace talvor
