// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVOR_CORE_JT4_ENCODING_H_
#define TALVOR_CORE_JT4_ENCODING_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "beacon_encoder.h"

namespace talvor {

using Jt4SymbolValues = std::array<uint8_t, JT4_SYMBOL_COUNT>;
// Four symbols to a byte as for PI4; byte 51 holds the last two symbols
// in its top four bits.
using Jt4SymbolBytes = std::array<uint8_t, JT4_SYMBOL_BYTE_COUNT>;

// A JT4 message at every stage of the encoder, as the report shows them
// and every output format renders them.
struct Jt4Encoding {
  // The message type (JT4_STANDARD to JT4_FREE_TEXT), or JT4_EMPTY or
  // JT4_BAD_CHARACTER, and then nothing below is filled in.
  int type = 0;
  // For JT4_BAD_CHARACTER, the first character outside the alphabet.
  char outside = 0;
  // The message as it is read (capitals, single spaces, the first 22
  // characters, no trailing spaces) and the text a receiver shows.
  std::string typed;
  std::string decoded;
  // The 72 source bits, 0 or 1, in sending order.
  std::array<uint8_t, JT4_SOURCE_BIT_COUNT> source_bits{};
  // Two outputs for each of the 72 source bits and the 31 flush bits.
  Jt4SymbolValues coded{};
  Jt4SymbolValues interleaved{};
  // 0 to 3: the data bit high, the sync bit low.
  Jt4SymbolValues symbols{};
  Jt4SymbolBytes bytes{};
};

// `raw` in 8-bit characters, as typed or given on the command line; a NUL
// in it is a character outside the alphabet.
Jt4Encoding EncodeJt4(std::string_view raw);

// "standard", "type 1 prefix", "type 1 suffix", "type 2 prefix", "type 2
// suffix" or "free text", as WSJT-X names the message types.
std::string_view Jt4TypeName(int type);

// Whether the receiver shows the message as it was typed (lower case as
// capitals and runs of spaces as one count as typed).
bool Jt4Survives(const Jt4Encoding& encoding);

// For a message the receiver will not show as typed: what it shows, why
// (a 6-character locator is sent as its first 4; a call with a prefix or
// suffix leaves no room for the locator or report; free text keeps 13
// characters) and what to type to send the rest; "" when it survives.
std::string Jt4ReceivedAsNote(const Jt4Encoding& encoding);

// For a message that cannot be sent: what is wrong and what can be sent.
// `quotes_kept` says that quotes around a command tail reach the message
// (Windows), where quotes around the whole tail are the likely slip.
// `typed_utf8`, the message as given in UTF-8 where it is known, names a
// character the code page lacks ('Ω'); else it is "a character outside
// the code page".
std::string Jt4RefusalText(const Jt4Encoding& encoding, std::string_view raw,
                           bool quotes_kept, std::string_view typed_utf8 = {});

// Where talvor's symbols differ from those of WSJT-X's jt4code for the
// same text, what is sent and why; "" where they are the same: jt4code
// packs a second word CQ, QRZ or DE as a call, which a receiver shows as
// "......", where talvor sends the text as free text, which a receiver
// shows as typed.
std::string Jt4CodeNote(const Jt4Encoding& encoding);

}  // namespace talvor

#endif  // TALVOR_CORE_JT4_ENCODING_H_
