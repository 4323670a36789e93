// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVOR_CORE_ENCODER_H_
#define TALVOR_CORE_ENCODER_H_

#include <array>
#include <cstdint>

#include "core/message.h"

namespace talvor {

// Two outputs for each of the 42 message bits and the 31 flush bits.
using CodedBits = std::array<uint8_t, 146>;

CodedBits ConvolutionalEncode(PackedValue value);

}  // namespace talvor

#endif  // TALVOR_CORE_ENCODER_H_
