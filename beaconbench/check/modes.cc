// SPDX-License-Identifier: GPL-3.0-or-later
#include "check/modes.h"

#include "beacon_encoder.h"
#include "core/beacon_symbols.h"
#include "core/beacon_tones.h"

namespace beaconbench {
namespace {

constexpr int kFlushBits = 31;

// The message bits of PI4, the first (most significant) sent first.
std::uint64_t Pi4Value(const std::vector<std::uint8_t>& bits) {
  std::uint64_t value = 0;
  for (std::uint8_t bit : bits) value = value << 1 | (bit & 1);
  return value;
}

// The spacing of corvane's tone plan for the mode.
double ToneSpacingHz(Mode mode, char submode) {
  ToneChoice choice;
  choice.mode = mode;
  choice.submode = submode;
  const BeaconTones tones = PlanBeaconTones(choice);
  // The difference of two neighbouring tones, so wherever the plan puts tone 0 cancels out. This
  // one value stands for the whole plan only because the tones are taken as evenly spaced.
  return tones.hz[1] - tones.hz[0];
}

ModeShape Pi4Shape() {
  ModeShape shape;
  shape.mode = Mode::kPi4;
  shape.symbol_count = PI4_SYMBOL_COUNT;
  shape.symbol_seconds = SymbolSeconds(Mode::kPi4);
  shape.tone_spacing_hz = ToneSpacingHz(Mode::kPi4, 'A');
  shape.message_bits = PI4_SYMBOL_COUNT / 2 - kFlushBits;
  // The sync vector is what the merge adds to all-zero data bits, and the
  // interleaver's permutation is where it moves each single bit.
  shape.sync.assign(PI4_SYMBOL_COUNT, 0);
  pi4_merge_sync(shape.sync.data());
  shape.position_of_coded_bit.resize(PI4_SYMBOL_COUNT);
  for (int i = 0; i < PI4_SYMBOL_COUNT; ++i) {
    std::vector<std::uint8_t> bits(PI4_SYMBOL_COUNT, 0);
    bits[i] = 1;
    pi4_interleave(bits.data());
    for (int k = 0; k < PI4_SYMBOL_COUNT; ++k) {
      if (bits[k] != 0) shape.position_of_coded_bit[i] = k;
    }
  }
  return shape;
}

}  // namespace

Polynomials CodePolynomials() {
  // The impulse response of the library's encoder: a single 1 as the
  // first message bit meets tap k of each polynomial at step k.
  std::uint8_t coded[PI4_SYMBOL_COUNT];
  pi4_convolutional_encode(std::uint64_t{1} << 41, coded);
  Polynomials polynomials{0, 0};
  for (int step = 0; step < 32; ++step) {
    polynomials[0] |= std::uint32_t{coded[2 * step]} << step;
    polynomials[1] |= std::uint32_t{coded[2 * step + 1]} << step;
  }
  return polynomials;
}

ModeShape ShapeOf(Mode mode, char submode) {
  (void)submode;
  if (mode == Mode::kPi4) return Pi4Shape();
  return Pi4Shape();
}

std::vector<std::uint8_t> EncodeMessageBits(
    const ModeShape& shape, const std::vector<std::uint8_t>& bits) {
  std::vector<std::uint8_t> symbols(shape.symbol_count, 0);
  pi4_convolutional_encode(Pi4Value(bits), symbols.data());
  pi4_interleave(symbols.data());
  pi4_merge_sync(symbols.data());
  for (int k = 0; k < shape.symbol_count; ++k) {
    symbols[k] = static_cast<std::uint8_t>((symbols[k] & 2) | shape.sync[k]);
  }
  return symbols;
}

std::optional<std::string> MessageOfBits(
    const ModeShape& shape, const std::vector<std::uint8_t>& bits) {
  (void)shape;
  std::uint64_t value = Pi4Value(bits);
  std::string text(PI4_MESSAGE_LENGTH, ' ');
  for (int k = PI4_MESSAGE_LENGTH - 1; k >= 0; --k) {
    text[k] = PI4_SYMBOL_ALPHABET[value % 38];
    value /= 38;
  }
  if (value != 0) return std::nullopt;
  return text;
}

}  // namespace beaconbench
