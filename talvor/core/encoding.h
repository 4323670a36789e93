// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVOR_CORE_ENCODING_H_
#define TALVOR_CORE_ENCODING_H_

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "beacon_encoder.h"
#include "talvor/core/command_line.h"
#include "talvor/core/jt4_encoding.h"
#include "talvor/core/message.h"

namespace talvor {

// One bit or one symbol per byte, in sending order.
using Pi4SymbolValues = std::array<uint8_t, PI4_SYMBOL_COUNT>;
// Four symbols to a byte, the first in bits 7-6; byte 36 holds the last
// two symbols in its top four bits.
using Pi4SymbolBytes = std::array<uint8_t, PI4_SYMBOL_BYTE_COUNT>;

// A PI4 message at every stage of the encoder, as the report shows them
// and every output format renders them.
struct Pi4Encoding {
  PackedValue value = 0;
  // The eight characters that are sent.
  DecodedMessage text;
  // Two outputs for each of the 42 message bits and the 31 flush bits.
  Pi4SymbolValues coded{};
  Pi4SymbolValues interleaved{};
  // 0 to 3: the data bit high, the sync bit low.
  Pi4SymbolValues symbols{};
  Pi4SymbolBytes bytes{};
};

// `raw` in 8-bit characters, as typed or given on the command line.
Pi4Encoding EncodePi4(std::string_view raw);

// A message in either mode: the message as given and the stages of its
// mode's encoder; the other mode's stages stay empty.
struct Encoding {
  Mode mode = Mode::kPi4;
  std::string raw;
  Pi4Encoding pi4;
  Jt4Encoding jt4;
};

Encoding Encode(Mode mode, std::string_view raw);

// Whether the message cannot be sent at all (PI4 sends any text).
bool Refused(const Encoding& encoding);

// The packed symbols of the mode: 37 bytes for PI4, 52 for JT4.
std::span<const uint8_t> SymbolBytesOf(const Encoding& encoding);

}  // namespace talvor

#endif  // TALVOR_CORE_ENCODING_H_
