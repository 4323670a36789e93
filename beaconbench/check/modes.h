// SPDX-License-Identifier: GPL-3.0-or-later
// The two modes as the decoder sees them, built on the firmware library's
// encoders: their shapes, the re-encoding of decoded bits and the text of
// a message.
#ifndef BEACONBENCH_CHECK_MODES_H_
#define BEACONBENCH_CHECK_MODES_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "beaconbench/check/transmission.h"

namespace beaconbench {

// The tap masks of the K=32 rate-1/2 convolutional code both modes use,
// in output order; bit k taps the input of k steps before.
using Polynomials = std::array<std::uint32_t, 2>;
Polynomials CodePolynomials();

// submode is 'A' to 'G' for JT4 and ignored for PI4.
ModeShape ShapeOf(Mode mode, char submode);

// The message bits (0 or 1, the first sent first) through the mode's
// encoder and interleaver, merged with the shape's sync vector (which may
// be inverted): the channel symbols, 0 to 3.
std::vector<std::uint8_t> EncodeMessageBits(
    const ModeShape& shape, const std::vector<std::uint8_t>& bits);

// The text the bits carry; nullopt when they are no message of the mode.
std::optional<std::string> MessageOfBits(const ModeShape& shape,
                                         const std::vector<std::uint8_t>& bits);

}  // namespace beaconbench

#endif  // BEACONBENCH_CHECK_MODES_H_
