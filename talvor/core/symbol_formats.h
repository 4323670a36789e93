// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVOR_CORE_SYMBOL_FORMATS_H_
#define TALVOR_CORE_SYMBOL_FORMATS_H_

#include <cstdint>
#include <string>

#include "core/command_line.h"
#include "core/interleaver.h"
#include "core/message.h"
#include "core/symbol_include.h"

namespace talvor {

// The symbols of one message as each output format renders them; lines
// end in CR LF, as in every file talvor writes.

// A C and C++ header: the 146 symbols (0 to 3, in sending order) and the
// 37 packed bytes of PI4SYMBS.INC, as static const arrays declared with
// PI4_STORAGE, which an AVR sketch may define as PROGMEM.
std::string FormatSymbolHeader(const DecodedMessage& message,
                               const ChannelSymbols& symbols,
                               const SymbolBytes& bytes);
// Intel HEX of the 37 bytes from `address`, at most 0xFFDB, in records of
// 16 bytes, then the end-of-file record.
std::string FormatSymbolHex(const SymbolBytes& bytes, uint16_t address);
// One JSON object: "message", "packed_value", "symbols" and "bytes".
std::string FormatSymbolJson(const DecodedMessage& message, PackedValue value,
                             const ChannelSymbols& symbols,
                             const SymbolBytes& bytes);

// The file of `format`; the include file for kInclude.
std::string FormatSymbolFile(SymbolFormat format, uint16_t address,
                             const DecodedMessage& message, PackedValue value,
                             const ChannelSymbols& symbols,
                             const SymbolBytes& bytes);

}  // namespace talvor

#endif  // TALVOR_CORE_SYMBOL_FORMATS_H_
