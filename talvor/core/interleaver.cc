#include "core/interleaver.h"

namespace talvor {
namespace {

// The destination is the reversed counter and the source runs straight
// through; the opposite reading is the inverse permutation, which a PI4
// receiver would not undo. The order is fixed, so the compiler works out
// once where each bit comes from.
constexpr std::array<uint8_t, 146> InterleaveSources() {
  std::array<uint8_t, 146> sources{};
  std::array<bool, 146> filled{};
  size_t source = 0;
  for (int counter = 0; counter < 256; ++counter) {
    int target = BitReverse8(counter);
    if (target < 146) {
      sources[target] = static_cast<uint8_t>(source++);
      filled[target] = true;
    }
  }
  // Every bit lands somewhere and every place gets one, which lets
  // Interleave fill its result without clearing it first.
  if (source != 146) throw "not a permutation";
  for (bool f : filled) {
    if (!f) throw "not a permutation";
  }
  return sources;
}

constexpr std::array<uint8_t, 146> kInterleaveSources = InterleaveSources();

constexpr std::array<int16_t, 146> kSyncBits = [] {
  std::array<int16_t, 146> bits{};
  for (size_t k = 0; k < bits.size(); ++k) {
    bits[k] = static_cast<int16_t>(SyncVector[k] - '0');
  }
  return bits;
}();

}  // namespace

InterleavedBits Interleave(const CodedBits& coded) {
  InterleavedBits out;
  // Unrolled, both places of every move are constants.
#pragma GCC unroll 146
  for (size_t target = 0; target < out.size(); ++target) {
    out[target] = coded[kInterleaveSources[target]];
  }
  return out;
}

ChannelSymbols MergeSync(const InterleavedBits& data) {
  ChannelSymbols symbols;
  for (size_t k = 0; k < data.size(); ++k) {
    symbols[k] = static_cast<int16_t>(2 * data[k] + kSyncBits[k]);
  }
  symbols[data.size()] = 0;
  return symbols;
}

}  // namespace talvor
