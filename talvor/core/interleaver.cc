// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/interleaver.h"

#include "beacon_encoder.h"

namespace talvor {

// Both functions copy their input and let the library rework the copy in place, so the caller's
// array stays as it was.
InterleavedBits Interleave(const CodedBits& coded) {
  InterleavedBits bits = coded;
  pi4_interleave(bits.data());
  return bits;
}

ChannelSymbols MergeSync(const InterleavedBits& data) {
  std::array<uint8_t, 146> merged = data;
  pi4_merge_sync(merged.data());
  ChannelSymbols symbols{};
  // Widens byte by byte, since the element types differ.
  for (size_t k = 0; k < merged.size(); ++k) symbols[k] = merged[k];
  return symbols;
}

}  // namespace talvor
