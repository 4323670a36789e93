#ifndef TALVOR_CORE_ENCODER_H_
#define TALVOR_CORE_ENCODER_H_

#include <array>
#include <cstdint>

#include "core/message.h"

namespace talvor {

inline constexpr std::array<uint32_t, 2> GeneratorPolynomials = {0xF2D05351,
                                                                 0xE4613C47};

// Two outputs for each of the 42 message bits and the 31 flush bits.
using CodedBits = std::array<uint8_t, 146>;

int WordParity(uint32_t word);
CodedBits ConvolutionalEncode(PackedValue value);

}  // namespace talvor

#endif  // TALVOR_CORE_ENCODER_H_
