// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVOR_CORE_SYMBOL_FORMATS_H_
#define TALVOR_CORE_SYMBOL_FORMATS_H_

#include <cstdint>
#include <span>
#include <string>

#include "talvor/core/command_line.h"
#include "talvor/core/encoding.h"
#include "talvor/core/jt4_encoding.h"

namespace talvor {

// The symbols of one message as each output format renders them; lines
// end in CR LF, as in every file talvor writes.

// PI4SYMBS.INC: two comment lines, the second naming the message, then
// the 37 bytes eight to a "de" line, for a PIC's data EEPROM.
std::string FormatPi4Include(const Pi4Encoding& encoding);
// The same byte cells as the report's rows, each row after a CR LF.
std::string FormatByteRows(std::span<const uint8_t> bytes);
// A C and C++ header: the 146 symbols (0 to 3, in sending order) and the
// 37 packed bytes of PI4SYMBS.INC, as static const arrays declared with
// PI4_STORAGE, which an AVR sketch may define as PROGMEM.
std::string FormatPi4Header(const Pi4Encoding& encoding);
// Intel HEX of the bytes (37, or JT4's 52) from the byte address
// `address`, so that they end at 0xFFFF at the most, as an AVR's EEPROM
// takes them: records of 16 bytes, then the end-of-file record.
std::string FormatSymbolHex(std::span<const uint8_t> bytes, uint16_t address);
// The Intel HEX that gpasm makes of PI4SYMBS.INC placed at `org
// word_address` (a PIC16's data EEPROM is at 0x2100): each byte the low
// half of a word, at twice the word address, record for record as gpasm
// writes them.
std::string FormatSymbolPic16Hex(std::span<const uint8_t> bytes,
                                 uint16_t word_address);
// One JSON object: "mode" ("pi4"), "message", "packed_value", "symbols"
// and "bytes".
std::string FormatPi4Json(const Pi4Encoding& encoding);

// The same for JT4. JT4SYMBS.INC: two comment lines, the second naming
// the message as received and its type, then the 52 bytes eight to a
// "de" line.
std::string FormatJt4Include(const Jt4Encoding& encoding);
// jt4_symbols.h: JT4_SYMBOL_COUNT (as in the library's header), the 206
// symbols and the 52 bytes, declared with JT4_STORAGE.
std::string FormatJt4Header(const Jt4Encoding& encoding);
// One JSON object: "mode" ("jt4"), "message" (as typed), "decoded",
// "message_type", "source_bits" (72 characters 0 or 1), "symbols" and
// "bytes".
std::string FormatJt4Json(std::string_view raw, const Jt4Encoding& encoding);

// The file of `format` for the message's mode.
std::string FormatSymbolFile(SymbolFormat format, uint16_t address,
                             const Encoding& encoding);

}  // namespace talvor

#endif  // TALVOR_CORE_SYMBOL_FORMATS_H_
