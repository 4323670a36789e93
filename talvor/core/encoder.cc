#include "core/encoder.h"

#include <bit>
#include <cstring>
#include <utility>

namespace talvor {
namespace {

constexpr uint32_t Reverse32(uint32_t word) {
  uint32_t reversed = 0;
  for (int bit = 0; bit < 32; ++bit) {
    reversed = (reversed << 1) | ((word >> bit) & 1);
  }
  return reversed;
}

// Bit 0 of `value` enters last, so with the taps read backwards each
// code bit stream is `value` multiplied by a polynomial over GF(2): the
// code bit of step s is bit 72 - s of the product, the flush included.
// `value` has 42 bits, so only taps above 22 reach the upper word.
struct CodeStream {
  uint64_t low;
  uint64_t high;
};

template <uint32_t kPolynomial, int... kTap>
CodeStream Multiply(uint64_t value, std::integer_sequence<int, kTap...>) {
  constexpr uint32_t kTaps = Reverse32(kPolynomial);
  return {
      ((((kTaps >> kTap) & 1) ? value << kTap : 0) ^ ...),
      ((((kTaps >> kTap) & 1) && kTap > 22 ? value >> (64 - kTap) % 64 : 0) ^
       ...),
  };
}

template <uint32_t kPolynomial>
CodeStream Multiply(PackedValue value) {
  return Multiply<kPolynomial>(static_cast<uint64_t>(value),
                               std::make_integer_sequence<int, 32>());
}

constexpr uint64_t ByteAt(int position) {
  return uint64_t{1} << (8 * (std::endian::native == std::endian::little
                                  ? position
                                  : 7 - position));
}

// Four steps' bits of one stream, the earliest in bit 3, as the bytes
// 0, 2, 4 and 6 (first stream) or 1, 3, 5 and 7 (second) of eight.
constexpr std::array<uint64_t, 16> StepBytes(int first_byte) {
  std::array<uint64_t, 16> table{};
  for (int nibble = 0; nibble < 16; ++nibble) {
    for (int step = 0; step < 4; ++step) {
      if ((nibble >> (3 - step)) & 1) {
        table[nibble] |= ByteAt(first_byte + 2 * step);
      }
    }
  }
  return table;
}

constexpr std::array<uint64_t, 16> kFirstStreamBytes = StepBytes(0);
constexpr std::array<uint64_t, 16> kSecondStreamBytes = StepBytes(1);

}  // namespace

int WordParity(uint32_t word) { return std::popcount(word) & 1; }

// Same as shifting each message bit, from bit 41 down and then 31 zeros,
// into a register and taking the parity of the register and each
// generator polynomial, but eight code bits at a time.
CodedBits ConvolutionalEncode(PackedValue value) {
  CodedBits bits;
  const CodeStream streams[2] = {Multiply<GeneratorPolynomials[0]>(value),
                                 Multiply<GeneratorPolynomials[1]>(value)};
  // Shifted up by three, a stream holds steps 4g to 4g + 3 in nibble
  // 18 - g, the earliest step in the nibble's top bit; nibble 0 holds
  // only the last step.
  const uint64_t words[2][2] = {
      {streams[0].low << 3, streams[1].low << 3},
      {streams[0].high << 3 | streams[0].low >> 61,
       streams[1].high << 3 | streams[1].low >> 61},
  };
  for (int nibble = 18; nibble > 0; --nibble) {
    const uint64_t* word = words[nibble / 16];
    const int shift = 4 * (nibble % 16);
    const uint64_t eight = kFirstStreamBytes[(word[0] >> shift) & 15] |
                           kSecondStreamBytes[(word[1] >> shift) & 15];
    std::memcpy(&bits[8 * (18 - nibble)], &eight, sizeof eight);
  }
  bits[144] = static_cast<uint8_t>(streams[0].low & 1);
  bits[145] = static_cast<uint8_t>(streams[1].low & 1);
  return bits;
}

}  // namespace talvor
