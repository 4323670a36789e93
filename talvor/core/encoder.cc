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

constexpr int BytePosition(int position) {
  return std::endian::native == std::endian::little ? position : 7 - position;
}

// Eight steps' bits of one stream, the earliest in bit 7, as the even
// (first stream) or odd (second stream) bytes of sixteen.
struct SixteenBytes {
  uint64_t first;
  uint64_t second;
};

constexpr std::array<SixteenBytes, 256> StepBytes(int first_byte) {
  std::array<SixteenBytes, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    for (int step = 0; step < 8; ++step) {
      if ((byte >> (7 - step)) & 1) {
        const int at = first_byte + 2 * step;
        uint64_t& word = at < 8 ? table[byte].first : table[byte].second;
        word |= uint64_t{1} << (8 * BytePosition(at % 8));
      }
    }
  }
  return table;
}

constexpr std::array<SixteenBytes, 256> kFirstStreamBytes = StepBytes(0);
constexpr std::array<SixteenBytes, 256> kSecondStreamBytes = StepBytes(1);

}  // namespace

int WordParity(uint32_t word) { return std::popcount(word) & 1; }

// Same as shifting each message bit, from bit 41 down and then 31 zeros,
// into a register and taking the parity of the register and each
// generator polynomial, but eight code bits at a time.
CodedBits ConvolutionalEncode(PackedValue value) {
  CodedBits bits;
  const CodeStream streams[2] = {Multiply<GeneratorPolynomials[0]>(value),
                                 Multiply<GeneratorPolynomials[1]>(value)};
  // Shifted up by seven, a stream holds steps 8g to 8g + 7 in byte 9 - g,
  // the earliest step in the byte's top bit; byte 0 holds only the last.
  const uint64_t low[2] = {streams[0].low << 7, streams[1].low << 7};
  const uint64_t high[2] = {streams[0].high << 7 | streams[0].low >> 57,
                            streams[1].high << 7 | streams[1].low >> 57};
  for (int byte = 9; byte > 0; --byte) {
    const int shift = 8 * (byte % 8);
    const uint64_t* words = byte >= 8 ? high : low;
    const SixteenBytes& a = kFirstStreamBytes[(words[0] >> shift) & 255];
    const SixteenBytes& b = kSecondStreamBytes[(words[1] >> shift) & 255];
    const uint64_t sixteen[2] = {a.first | b.first, a.second | b.second};
    std::memcpy(&bits[16 * (9 - byte)], sixteen, sizeof sixteen);
  }
  bits[144] = static_cast<uint8_t>(streams[0].low & 1);
  bits[145] = static_cast<uint8_t>(streams[1].low & 1);
  return bits;
}

}  // namespace talvor
