#include "core/interleaver.h"

namespace talvor {

int BitReverse8(int counter) {
  int reversed = 0;
  for (int bit = 0; bit < 8; ++bit) {
    reversed = (reversed << 1) | ((counter >> bit) & 1);
  }
  return reversed;
}

// The destination is the reversed counter and the source runs straight
// through; the opposite reading is the inverse permutation, which a PI4
// receiver would not undo.
InterleavedBits Interleave(const CodedBits& coded) {
  InterleavedBits out{};
  size_t source = 0;
  for (int counter = 0; counter < 256; ++counter) {
    size_t target = static_cast<size_t>(BitReverse8(counter));
    if (target < out.size()) out[target] = coded[source++];
  }
  return out;
}

ChannelSymbols MergeSync(const InterleavedBits& data) {
  ChannelSymbols symbols{};
  for (size_t k = 0; k < data.size(); ++k) {
    symbols[k] = static_cast<int16_t>(2 * data[k] + (SyncVector[k] - '0'));
  }
  return symbols;
}

}  // namespace talvor
