// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVOR_CORE_SYMBOL_INCLUDE_H_
#define TALVOR_CORE_SYMBOL_INCLUDE_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/interleaver.h"
#include "core/message.h"

namespace talvor {

inline constexpr std::string_view SymbolIncludeName = "PI4SYMBS.INC";

// Four symbols to a byte, the first in bits 7-6; byte 36 holds the last
// two symbols in its top four bits.
using SymbolBytes = std::array<uint8_t, 37>;

// The include file, and the same byte cells as console rows; the rows
// begin with a CR LF that closes the heading line.
struct SymbolIncludeText {
  std::string file;
  std::string console;
};

SymbolBytes PackSymbolBytes(const ChannelSymbols& symbols);
// `message` has eight characters.
SymbolIncludeText FormatSymbolInclude(const DecodedMessage& message,
                                      const SymbolBytes& bytes);

}  // namespace talvor

#endif  // TALVOR_CORE_SYMBOL_INCLUDE_H_
