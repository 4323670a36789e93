// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/beacon/modes.h"

#include <cstring>

#include "beacon_encoder.h"
#include "beaconbench/beacon/symbols.h"
#include "beaconbench/beacon/tones.h"

namespace beaconbench {
namespace {

// The spacing of corvane's tone plan for the mode.
double ToneSpacingHz(Mode mode, char submode) {
  // The tone texts stay empty and so keep their defaults, and the centre drops out of the
  // difference: 4.375 Hz for JT4A, 39.375 for JT4D.
  ToneChoice choice;
  choice.mode = mode;
  choice.submode = submode;
  const BeaconTones tones = PlanBeaconTones(choice);
  return tones.hz[1] - tones.hz[0];
}

// The bits, the first in bit 7 of the first byte, as the library takes
// data.
std::vector<std::uint8_t> PackedBits(const std::vector<std::uint8_t>& bits) {
  std::vector<std::uint8_t> bytes((bits.size() + 7) / 8, 0);
  for (std::size_t i = 0; i < bits.size(); ++i) {
    // Bit i lands in byte i / 8, counted from the top: bit 9 goes to byte 1 shifted by 6, 0x40.
    // Spare low bits of the last byte stay 0.
    bytes[i / 8] |= static_cast<std::uint8_t>((bits[i] & 1) << (7 - i % 8));
  }
  return bytes;
}

// The first bit ends up the most significant, so 1, 0, 1 gives 5; a list of more than 64 bits
// would lose its first ones.
std::uint64_t Pi4Value(const std::vector<std::uint8_t>& bits) {
  std::uint64_t value = 0;
  for (std::uint8_t bit : bits) value = value << 1 | (bit & 1);
  return value;
}

}  // namespace

Polynomials CodePolynomials() {
  return {BEACON_FIRST_POLYNOMIAL, BEACON_SECOND_POLYNOMIAL};
}

ModeShape ShapeOf(Mode mode, char submode) {
  ModeShape shape;
  shape.mode = mode;
  shape.submode = mode == Mode::kJt4 ? submode : 0;
  const bool pi4 = mode == Mode::kPi4;
  shape.symbol_count = pi4 ? PI4_SYMBOL_COUNT : JT4_SYMBOL_COUNT;
  shape.message_bits = pi4 ? PI4_SOURCE_BIT_COUNT : JT4_SOURCE_BIT_COUNT;
  shape.symbol_seconds = SymbolSeconds(mode);
  shape.tone_spacing_hz = ToneSpacingHz(mode, submode);
  shape.sync.resize(shape.symbol_count);
  for (int k = 0; k < shape.symbol_count; ++k) {
    // The index is narrowed to a byte, so a symbol count above 256 would wrap and repeat the first
    // sync bits.
    const auto at = static_cast<std::uint8_t>(k);
    shape.sync[k] = pi4 ? pi4_sync_bit(at) : jt4_sync_bit(at);
  }
  shape.sync_may_be_inverted = !pi4;
  std::vector<std::uint8_t> order(shape.symbol_count);
  beacon_interleave_order(static_cast<std::uint16_t>(shape.symbol_count),
                          order.data());
  shape.position_of_coded_bit.assign(order.begin(), order.end());
  return shape;
}

std::vector<std::uint8_t> EncodeMessageBits(
    const ModeShape& shape, const std::vector<std::uint8_t>& bits) {
  // Each input bit yields two coded bits and the 31 flush bits are encoded too, so 72 message bits
  // fill 2 * (72 + 31) = 206 symbols.
  std::vector<std::uint8_t> symbols(shape.symbol_count, 0);
  const std::vector<std::uint8_t> data = PackedBits(bits);
  beacon_convolutional_encode(
      data.data(), static_cast<std::uint8_t>(bits.size()), symbols.data());
  beacon_interleave(symbols.data(),
                    static_cast<std::uint16_t>(shape.symbol_count));
  for (int k = 0; k < shape.symbol_count; ++k) {
    // The coded bit becomes bit 1 and the sync bit becomes bit 0: coded 1 with sync 0 gives 2.
    // Interleaving comes first because sync belongs to a channel position, not to a coded bit.
    symbols[k] = static_cast<std::uint8_t>(2 * symbols[k] + shape.sync[k]);
  }
  return symbols;
}

std::optional<std::string> MessageOfBits(
    const ModeShape& shape, const std::vector<std::uint8_t>& bits) {
  // A message is one whose text packs back into the same bits (and, for
  // JT4, is sent with the sync the transmission has).
  if (shape.mode == Mode::kPi4) {
    char text[PI4_MESSAGE_LENGTH + 1];
    pi4_unpack_message(Pi4Value(bits), text);
    if (pi4_pack_message(text) != Pi4Value(bits)) return std::nullopt;
    return std::string(text);
  }
  const std::vector<std::uint8_t> data = PackedBits(bits);
  char text[JT4_MESSAGE_LENGTH + 1];
  jt4_unpack_message(data.data(), text);
  jt4_source source{};
  if (jt4_pack_message(text, &source) < 0 ||
      std::memcmp(source.bits, data.data(), JT4_SOURCE_BYTE_COUNT) != 0) {
    return std::nullopt;
  }
  // An inverted vector differs in every position, so its first bit alone tells which one the shape
  // holds.
  const bool inverted = shape.sync[0] != jt4_sync_bit(0);
  if ((source.inverted_sync != 0) != inverted) return std::nullopt;
  return std::string(text);
}

}  // namespace beaconbench
