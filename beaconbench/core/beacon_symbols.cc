// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/beacon_symbols.h"

#include "beacon_encoder.h"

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

}  // namespace

double SymbolSeconds(Mode mode) {
  return mode == Mode::kPi4 ? Pi4SymbolSeconds : Jt4SymbolSeconds;
}

BeaconSymbols EncodeBeacon(Mode mode, std::string_view message) {
  if (mode == Mode::kPi4) return EncodePi4(message);
  BeaconSymbols encoded;
  encoded.error = "JT4 is not built in yet";
  return encoded;
}

}  // namespace beaconbench
