// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVOR_CORE_MESSAGE_H_
#define TALVOR_CORE_MESSAGE_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "beacon_encoder.h"

namespace talvor {

inline constexpr std::string_view SymbolAlphabet = PI4_SYMBOL_ALPHABET;
inline constexpr std::string_view DefaultMessage = "ORSEL   ";

// Exactly eight 8-bit characters; those outside SymbolAlphabet are kept
// here and only turn into spaces when packed.
using MessageText = std::string;
// The message as a base-38 number, first character most significant;
// always below 38^8, so it fits in 42 bits.
using PackedValue = int64_t;
// Eight characters, all from SymbolAlphabet.
using DecodedMessage = std::string;

MessageText NormaliseMessage(std::string_view raw);
PackedValue PackMessage(const MessageText& text);
DecodedMessage UnpackMessage(PackedValue value);

}  // namespace talvor

#endif  // TALVOR_CORE_MESSAGE_H_
