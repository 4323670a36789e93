#ifndef TALVOR_CORE_SYMBOL_INCLUDE_H_
#define TALVOR_CORE_SYMBOL_INCLUDE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/interleaver.h"
#include "core/message.h"

namespace talvor {

inline constexpr std::string_view SymbolIncludeName = "PI4SYMBS.INC";

// Four symbols to a byte, the first in bits 7-6; byte 36 holds the last
// two symbols in its top four bits.
using SymbolBytes = std::array<uint8_t, 37>;

inline constexpr size_t IncludeFileSize = 357;
inline constexpr size_t ConsoleRowsSize = 223;

// The include file and the same byte cells as console rows; the rows begin
// with a CR LF that closes the heading line. Both have a fixed layout, so
// they are held in place and cost no allocation.
struct SymbolIncludeText {
  std::array<char, IncludeFileSize> file;
  std::array<char, ConsoleRowsSize> console;
};

template <size_t kSize>
constexpr std::string_view AsText(const std::array<char, kSize>& text) {
  return {text.data(), text.size()};
}

SymbolBytes PackSymbolBytes(const ChannelSymbols& symbols);
// `message` has eight characters; a shorter one leaves spaces.
SymbolIncludeText FormatSymbolInclude(const DecodedMessage& message,
                                      const SymbolBytes& bytes);

}  // namespace talvor

#endif  // TALVOR_CORE_SYMBOL_INCLUDE_H_
