// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/encoder.h"

#include "beacon_encoder.h"

namespace talvor {

// Lets the library write all the coded bits into a local array, returned by value.
CodedBits ConvolutionalEncode(PackedValue value) {
  CodedBits bits;
  pi4_convolutional_encode(static_cast<uint64_t>(value), bits.data());
  return bits;
}

}  // namespace talvor
