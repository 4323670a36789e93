// SPDX-License-Identifier: GPL-3.0-or-later
#include "talvor/core/jt4_encoding.h"

namespace talvor {

// The library's stages one after the other, each result kept: the source
// bits, then the shared code and interleaver for the report's stages, and
// the library's own last stage for the symbols.
Jt4Encoding EncodeJt4(std::string_view raw) {
  Jt4Encoding encoding;
  const std::string message(raw);
  jt4_source source;
  encoding.type = message.find('\0') != std::string::npos
                      ? JT4_BAD_CHARACTER
                      : jt4_pack_message(message.c_str(), &source);
  if (encoding.type == JT4_BAD_CHARACTER) {
    const std::string_view alphabet = JT4_ALPHABET;
    for (char c : raw) {
      const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
      if (alphabet.find(upper) == std::string_view::npos) {
        encoding.outside = c;
        break;
      }
    }
  }
  if (encoding.type < 0) return encoding;

  char text[JT4_MESSAGE_LENGTH + 1] = {};
  const int length = jt4_normalise_message(message.c_str(), text);
  encoding.typed.assign(text, static_cast<size_t>(length));
  while (!encoding.typed.empty() && encoding.typed.back() == ' ') {
    encoding.typed.pop_back();
  }
  jt4_unpack_message(source.bits, text);
  encoding.decoded = text;

  for (size_t k = 0; k < encoding.source_bits.size(); ++k) {
    encoding.source_bits[k] = source.bits[k / 8] >> (7 - k % 8) & 1;
  }
  beacon_convolutional_encode(source.bits, JT4_SOURCE_BIT_COUNT,
                              encoding.coded.data());
  encoding.interleaved = encoding.coded;
  beacon_interleave(encoding.interleaved.data(), JT4_SYMBOL_COUNT);
  jt4_encode_source(&source, encoding.symbols.data());
  jt4_pack_symbols(encoding.symbols.data(), encoding.bytes.data());
  return encoding;
}

std::string_view Jt4TypeName(int type) {
  switch (type) {
    case JT4_STANDARD:
      return "standard";
    case JT4_PREFIX:
      return "type 1 prefix";
    case JT4_SUFFIX:
      return "type 1 suffix";
    case JT4_LONG_PREFIX:
      return "type 2 prefix";
    case JT4_LONG_SUFFIX:
      return "type 2 suffix";
    case JT4_FREE_TEXT:
      return "free text";
    default:
      return "none";
  }
}

bool Jt4Survives(const Jt4Encoding& encoding) {
  return encoding.decoded == encoding.typed;
}

std::string Jt4RefusalText(const Jt4Encoding& encoding, std::string_view raw,
                           bool quotes_kept) {
  const std::string_view quoted = raw.substr(0, raw.find_last_not_of(' ') + 1);
  if (quotes_kept && quoted.size() > 2 && quoted.front() == '"' &&
      quoted.back() == '"') {
    return "Cannot send the message: the quotes are part of it; type talvor "
           "--mode jt4 " +
           std::string(quoted.substr(1, quoted.size() - 2));
  }
  const std::string what =
      "; JT4 sends two calls (or CQ, QRZ, DE) and a locator or report, or "
      "up to 13 characters of 0-9, A-Z, space and + - . / ?";
  if (encoding.type == JT4_EMPTY) {
    return "Nothing to send: the message is empty" + what;
  }
  const auto byte = static_cast<uint8_t>(encoding.outside);
  const std::string shown = byte > 0x20 && byte < 0x7F
                                ? std::string{'\'', encoding.outside, '\''}
                                : "byte " + std::to_string(byte);
  return "Cannot send the message: " + shown + " is not in JT4's alphabet" +
         what;
}

}  // namespace talvor
