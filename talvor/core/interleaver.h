// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVOR_CORE_INTERLEAVER_H_
#define TALVOR_CORE_INTERLEAVER_H_

#include <array>
#include <cstdint>

#include "core/encoder.h"

namespace talvor {

using InterleavedBits = std::array<uint8_t, 146>;
// 146 symbols, data bit high and sync bit low; cell 146 stays 0 and is
// read as a 147th symbol when the symbols are packed four to a byte.
using ChannelSymbols = std::array<int16_t, 147>;

InterleavedBits Interleave(const CodedBits& coded);
ChannelSymbols MergeSync(const InterleavedBits& data);

}  // namespace talvor

#endif  // TALVOR_CORE_INTERLEAVER_H_
