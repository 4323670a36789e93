#ifndef TALVOR_CORE_INTERLEAVER_H_
#define TALVOR_CORE_INTERLEAVER_H_

#include <array>
#include <cstdint>
#include <string_view>

#include "core/encoder.h"

namespace talvor {

using InterleavedBits = std::array<uint8_t, 146>;
// 146 symbols, data bit high and sync bit low; cell 146 stays 0 and is
// read as a 147th symbol when the symbols are packed four to a byte.
using ChannelSymbols = std::array<int16_t, 147>;

// The PI4 sync vector, one character "0" or "1" per channel symbol.
inline constexpr std::string_view SyncVector =
    "001001111010101001000100011001"
    "111001111100110111101011011010"
    "000011111010100000111110100100"
    "101000010011000001100001100111"
    "01110110101010000111000011";

constexpr int BitReverse8(int counter) {
  int reversed = 0;
  for (int bit = 0; bit < 8; ++bit) {
    reversed = (reversed << 1) | ((counter >> bit) & 1);
  }
  return reversed;
}

InterleavedBits Interleave(const CodedBits& coded);
ChannelSymbols MergeSync(const InterleavedBits& data);

}  // namespace talvor

#endif  // TALVOR_CORE_INTERLEAVER_H_
