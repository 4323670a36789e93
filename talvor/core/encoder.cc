#include "core/encoder.h"

#include <bit>

namespace talvor {
namespace {

constexpr int kMessageBits = 42;

// A product over GF(2) of the 42-bit message and a 32-bit polynomial:
// 73 bits, the lowest 64 in `low`.
struct Product {
  uint64_t low;
  uint64_t high;
};

constexpr uint32_t Reverse32(uint32_t word) {
  uint32_t reversed = 0;
  for (int bit = 0; bit < 32; ++bit) {
    reversed = (reversed << 1) | ((word >> bit) & 1);
  }
  return reversed;
}

// The factor is a template argument and the loop unrolled, so that only
// the shifts of its set bits are left in the code.
template <uint32_t kFactor>
Product CarrylessMultiply(uint64_t value) {
  Product product = {0, 0};
#pragma GCC unroll 32
  for (int bit = 0; bit < 32; ++bit) {
    if ((kFactor >> bit) & 1) {
      product.low ^= value << bit;
      // Only the shifts that carry message bits past bit 63.
      if (bit + kMessageBits > 64) product.high ^= value >> (64 - bit);
    }
  }
  return product;
}

// The eight bits of `product` from bit `shift` (1 to 65) up.
constexpr int ByteAt(const Product& product, int shift) {
  const uint64_t bits =
      shift >= 64 ? product.high >> (shift - 64)
                  : product.low >> shift | product.high << (64 - shift);
  return static_cast<int>(bits & 0xFF);
}

// For each byte of eight steps' code bits, the earliest step in bit 7:
// those bits in the places of the first (`first` = 0) or second
// (`first` = 1) stream among the sixteen code bits of the eight steps.
using SixteenBits = std::array<uint8_t, 16>;

constexpr std::array<SixteenBits, 256> SpreadTable(int first) {
  std::array<SixteenBits, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    for (int step = 0; step < 8; ++step) {
      table[byte][2 * step + first] = (byte >> (7 - step)) & 1;
    }
  }
  return table;
}

constexpr std::array<SixteenBits, 256> kFirstStream = SpreadTable(0);
constexpr std::array<SixteenBits, 256> kSecondStream = SpreadTable(1);

}  // namespace

int WordParity(uint32_t word) { return std::popcount(word) & 1; }

// The shift register holds the newest input in bit 0 and the input of k
// steps before in bit k. Step s shifts in u(s), which is bit 41 - s of
// `value` for the 42 message steps and 0 for the 31 flush steps that
// follow, and emits parity(register & 0xF2D05351), then
// parity(register & 0xE4613C47).
//
// Stepped one bit at a time, that costs over 100 ns, half the budget of
// the whole message. The output of step s is the sum of u(s - k) over the
// taps k, which is bit 72 - s of the product over GF(2) of `value` and
// the polynomial read backwards; so each stream is one product, its bits
// laid out eight steps at a time from a table.
CodedBits ConvolutionalEncode(PackedValue value) {
  // Bits above 41 are never shifted in.
  const uint64_t message =
      static_cast<uint64_t>(value) & ((uint64_t{1} << kMessageBits) - 1);
  const Product first =
      CarrylessMultiply<Reverse32(GeneratorPolynomials[0])>(message);
  const Product second =
      CarrylessMultiply<Reverse32(GeneratorPolynomials[1])>(message);
  CodedBits bits;
  // Steps 8g to 8g + 7 are product bits 72 - 8g down to 65 - 8g.
#pragma GCC unroll 9
  for (int group = 0; group < 9; ++group) {
    const int shift = 65 - 8 * group;
    const SixteenBits& a = kFirstStream[ByteAt(first, shift)];
    const SixteenBits& b = kSecondStream[ByteAt(second, shift)];
    for (int k = 0; k < 16; ++k) bits[16 * group + k] = a[k] | b[k];
  }
  bits[144] = static_cast<uint8_t>(first.low & 1);
  bits[145] = static_cast<uint8_t>(second.low & 1);
  return bits;
}

}  // namespace talvor
