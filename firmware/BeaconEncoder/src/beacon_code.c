/* SPDX-License-Identifier: GPL-3.0-or-later */
/* The convolutional code and the interleaver that PI4 and JT4 share. */
#include "beacon_encoder.h"

/* Inside this file the encoder's own copy, which the compiler can inline:
 * a call would cost the small controllers stack in every step. */
static uint8_t beacon_parity(uint32_t word) {
  uint8_t parity = 0;
  /* Each pass clears the lowest set bit and flips the parity. */
  for (; word != 0; word &= word - 1) parity ^= 1;
  return parity;
}

uint8_t beacon_word_parity(uint32_t word) { return beacon_parity(word); }

/* The register holds the newest input bit in bit 0 and the bit of k steps
 * before in bit k. Each step shifts in one bit, the data bits in order and
 * then 31 zeros that flush the register, and gives two coded bits: the
 * parity of the taps of the first polynomial, then of the second. */
void beacon_convolutional_encode(const uint8_t* data, uint8_t data_bits,
                                 uint8_t* bits) {
  uint32_t shift_register = 0;
  uint8_t step;
  for (step = 0; step < data_bits + BEACON_FLUSH_BITS; ++step) {
    uint8_t input = 0;
    if (step < data_bits)
      input = (uint8_t)(data[step / 8] >> (7 - step % 8) & 1);
    shift_register = (shift_register << 1) | input;
    bits[2 * step] = beacon_parity(shift_register & BEACON_FIRST_POLYNOMIAL);
    bits[2 * step + 1] =
        beacon_parity(shift_register & BEACON_SECOND_POLYNOMIAL);
  }
}

static uint8_t beacon_bit_reverse8(uint8_t counter) {
  uint8_t reversed = 0;
  uint8_t j;
  for (j = 0; j < 8; ++j) {
    reversed = (uint8_t)((reversed << 1) | (counter & 1));
    counter >>= 1;
  }
  return reversed;
}

/* A counter runs from 0 to 255; each reversed counter below `count` is the
 * place of the next coded bit, in order. So the destination is indexed by
 * the reversed counter and the source runs straight through (the other
 * way round is the inverse permutation, which a receiver would not undo).
 * To need no second array, every coded bit stays in bit 0 of its cell
 * until it is read, and its new place receives it in bit 1. */
void beacon_interleave(uint8_t* bits, uint16_t count) {
  uint16_t source = 0;
  uint16_t counter;
  uint16_t k;
  for (counter = 0; counter < 256; ++counter) {
    uint8_t target = beacon_bit_reverse8((uint8_t)counter);
    if (target < count) {
      bits[target] = (uint8_t)((bits[target] & 1) | (bits[source] & 1) << 1);
      ++source;
    }
  }
  for (k = 0; k < count; ++k) bits[k] >>= 1;
}

void beacon_interleave_order(uint16_t count, uint8_t* order) {
  uint16_t source = 0;
  uint16_t counter;
  for (counter = 0; counter < 256; ++counter) {
    uint8_t target = beacon_bit_reverse8((uint8_t)counter);
    if (target < count) order[source++] = target;
  }
}

void beacon_pack_symbols(const uint8_t* symbols, uint16_t count,
                         uint8_t* bytes) {
  uint16_t k;
  uint8_t j;
  for (k = 0; 4 * k < count; ++k) {
    uint8_t byte = 0;
    /* Zero symbols fill the last byte when `count` is no multiple of 4. */
    for (j = 0; j < 4; ++j) {
      uint16_t n = (uint16_t)(4 * k + j);
      uint8_t symbol = n < count ? (uint8_t)(symbols[n] & 3) : 0;
      byte = (uint8_t)(byte << 2 | symbol);
    }
    bytes[k] = byte;
  }
}
