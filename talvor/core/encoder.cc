#include "core/encoder.h"

#include <bit>

namespace talvor {

int WordParity(uint32_t word) { return std::popcount(word) & 1; }

// The register holds the newest input bit in bit 0 and the bit of k steps
// earlier in bit k, so bit k of a polynomial taps the input of k steps ago.
// Message bits enter from bit 41 down; once they are shifted out, bit 41 of
// the working copy reads 0, which supplies the 31 flush bits.
CodedBits ConvolutionalEncode(PackedValue value) {
  CodedBits bits{};
  uint32_t state = 0;
  uint64_t rest = static_cast<uint64_t>(value);
  for (size_t step = 0; step < bits.size() / 2; ++step) {
    state = (state << 1) | static_cast<uint32_t>((rest >> 41) & 1);
    rest <<= 1;
    bits[2 * step] = WordParity(state & GeneratorPolynomials[0]);
    bits[2 * step + 1] = WordParity(state & GeneratorPolynomials[1]);
  }
  return bits;
}

}  // namespace talvor
