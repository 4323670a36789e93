// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVOR_CORE_ENCODING_H_
#define TALVOR_CORE_ENCODING_H_

#include <array>
#include <cstdint>
#include <string_view>

#include "beacon_encoder.h"
#include "talvor/core/message.h"

namespace talvor {

// One bit or one symbol per byte, in sending order.
using SymbolValues = std::array<uint8_t, PI4_SYMBOL_COUNT>;
// Four symbols to a byte, the first in bits 7-6; byte 36 holds the last
// two symbols in its top four bits.
using SymbolBytes = std::array<uint8_t, PI4_SYMBOL_BYTE_COUNT>;

// A message at every stage of the encoder, as the report shows them and
// every output format renders them.
struct Encoding {
  PackedValue value = 0;
  // The eight characters that are sent.
  DecodedMessage text;
  // Two outputs for each of the 42 message bits and the 31 flush bits.
  SymbolValues coded{};
  SymbolValues interleaved{};
  // 0 to 3: the data bit high, the sync bit low.
  SymbolValues symbols{};
  SymbolBytes bytes{};
};

// `raw` in 8-bit characters, as typed or given on the command line.
Encoding Encode(std::string_view raw);

}  // namespace talvor

#endif  // TALVOR_CORE_ENCODING_H_
