// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/beacon_symbols.h"

#include "beacon_encoder.h"

namespace beaconbench {
namespace {

BeaconSymbols EncodePi4(std::string_view message) {
  BeaconSymbols encoded;
  // A beacon sends eight characters: more would be lost, so they are
  // refused rather than cut off.
  if (message.size() > PI4_MESSAGE_LENGTH) {
    encoded.error = "a PI4 message has at most 8 characters, '" +
                    std::string(message) + "' has " +
                    std::to_string(message.size());
    return encoded;
  }
  const std::string text(message);
  char normalised[PI4_MESSAGE_LENGTH];
  pi4_normalise_message(text.c_str(), normalised);
  const std::string_view alphabet = PI4_SYMBOL_ALPHABET;
  for (const char c : normalised) {
    if (alphabet.find(c) == std::string_view::npos) {
      encoded.error = std::string("a PI4 message cannot send '") + c +
                      "'; it takes 0-9, A-Z, space and /";
      return encoded;
    }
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
