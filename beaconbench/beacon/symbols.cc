// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/beacon/symbols.h"

#include "beacon_encoder.h"
#include "shared/text/jt4_alphabet.h"

namespace beaconbench {
namespace {

// As talvor sends it, by the library's rules: the first eight characters,
// capitals for small letters, a space for anything PI4 cannot carry; the
// run says so when that is not what was typed.
BeaconSymbols EncodePi4(std::string_view message) {
  BeaconSymbols encoded;
  const std::string text(message);
  char normalised[PI4_MESSAGE_LENGTH];
  pi4_normalise_message(text.c_str(), normalised);
  const std::string_view alphabet = PI4_SYMBOL_ALPHABET;
  for (char& c : normalised) {
    if (alphabet.find(c) == std::string_view::npos) c = ' ';
  }
  encoded.sent_as.assign(normalised, PI4_MESSAGE_LENGTH);
  encoded.symbols.resize(PI4_SYMBOL_COUNT);
  pi4_encode(text.c_str(), encoded.symbols.data());
  return encoded;
}

// By jt4_encode's rules: a standard message (calls and a locator or
// report) or free text of 13 characters; what a receiver will show is
// unpacked from the source bits, so the run can say when it differs.
BeaconSymbols EncodeJt4(std::string_view message) {
  BeaconSymbols encoded;
  const std::string text(message);
  jt4_source source;
  const int type = jt4_pack_message(text.c_str(), &source);
  if (type == JT4_EMPTY) {
    encoded.error = "a JT4 message needs more than spaces";
    return encoded;
  }
  if (type == JT4_BAD_CHARACTER) {
    const std::size_t at = shared::FirstOutsideJt4Alphabet(text);
    std::string unsendable = "?";
    if (at != std::string::npos) {
      const char c = text[at];
      unsendable = shared::ShownAsItself(c)
                       ? "'" + std::string(1, c) + "'"
                       : "the byte " +
                             std::to_string(static_cast<unsigned char>(c));
    }
    encoded.error = "a JT4 message cannot send " + unsendable +
                    "; it takes 0-9, A-Z, space and + - . / ?";
    return encoded;
  }
  encoded.symbols.resize(JT4_SYMBOL_COUNT);
  jt4_encode_source(&source, encoded.symbols.data());
  char shown[JT4_MESSAGE_LENGTH + 1];
  jt4_unpack_message(source.bits, shown);
  encoded.sent_as = shown;
  return encoded;
}

}  // namespace

double SymbolSeconds(Mode mode) {
  return mode == Mode::kPi4 ? Pi4SymbolSeconds : Jt4SymbolSeconds;
}

BeaconSymbols EncodeBeacon(Mode mode, std::string_view message) {
  return mode == Mode::kPi4 ? EncodePi4(message) : EncodeJt4(message);
}

}  // namespace beaconbench
