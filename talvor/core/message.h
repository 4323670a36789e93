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

// What to tell the user when `sent` is not the message `raw` they gave,
// or an empty text when it is: a message cut after eight characters (more
// than trailing spaces) or holding a character outside SymbolAlphabet,
// "Sent as 'K1ABC/P ': cut after 8 characters". Lower case sent as
// capitals and a short message filled out with spaces need no word.
// `quotes_kept` says that quotes around a command tail reach the message
// (Windows), where quotes around the whole tail are the likely slip.
std::string SentAsNotice(std::string_view raw, const DecodedMessage& sent,
                         bool quotes_kept);

}  // namespace talvor

#endif  // TALVOR_CORE_MESSAGE_H_
