// SPDX-License-Identifier: GPL-3.0-or-later
// The two modes, PI4 and JT4, as the sound and the check both see them,
// built on the firmware library's encoders: their shapes, the re-encoding
// of decoded bits and the text of a message.
#ifndef BEACONBENCH_BEACON_MODES_H_
#define BEACONBENCH_BEACON_MODES_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace beaconbench {

enum class Mode { kPi4, kJt4 };

// What the search, the demodulator and the decoder need to know of a mode:
// the sync vector and the interleaver come from the firmware library.
struct ModeShape {
  Mode mode = Mode::kPi4;
  // 'A' to 'G' for JT4, 0 for PI4.
  char submode = 0;
  int symbol_count = 0;
  double symbol_seconds = 0;
  double tone_spacing_hz = 0;
  // The message bits before the 31 flush bits of the encoder.
  int message_bits = 0;
  // Sync bit of each channel symbol (its bit 0).
  std::vector<std::uint8_t> sync;
  // JT4 sends some messages (a report after two calls) with the sync
  // vector inverted; the search looks for both.
  bool sync_may_be_inverted = false;
  // position_of_coded_bit[i]: the channel symbol that carries coded bit i.
  std::vector<int> position_of_coded_bit;
};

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

#endif  // BEACONBENCH_BEACON_MODES_H_
