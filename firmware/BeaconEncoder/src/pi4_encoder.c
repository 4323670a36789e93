/* SPDX-License-Identifier: GPL-3.0-or-later */
#include "beacon_encoder.h"

#include <stddef.h>

/* On AVR the constant tables stay in flash and are read byte by byte;
 * elsewhere flash is ordinary memory. */
#if defined(__AVR__)
#include <avr/pgmspace.h>
#define PI4_FLASH PROGMEM
#define PI4_READ_FLASH(address) ((char)pgm_read_byte(address))
#else
#define PI4_FLASH
#define PI4_READ_FLASH(address) (*(address))
#endif

#define PI4_ALPHABET_SIZE 38
#define PI4_SPACE_CODE 36

/* The two tap masks of the convolutional code, in output order. */
#define PI4_FIRST_POLYNOMIAL UINT32_C(0xF2D05351)
#define PI4_SECOND_POLYNOMIAL UINT32_C(0xE4613C47)

#define PI4_MESSAGE_BITS 42
#define PI4_FLUSH_BITS 31

static const char pi4_alphabet[] PI4_FLASH = PI4_SYMBOL_ALPHABET;

/* One character "0" or "1" per channel symbol. */
static const char pi4_sync_vector[] PI4_FLASH =
    "001001111010101001000100011001"
    "111001111100110111101011011010"
    "000011111010100000111110100100"
    "101000010011000001100001100111"
    "01110110101010000111000011";

void pi4_normalise_message(const char* message, char text[PI4_MESSAGE_LENGTH]) {
  uint8_t k = 0;
  /* A null pointer is taken as the empty message. */
  if (message != NULL) {
    for (; k < PI4_MESSAGE_LENGTH && message[k] != '\0'; ++k) {
      char c = message[k];
      /* Only a to z: nothing else upper-cases into the alphabet. */
      if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
      text[k] = c;
    }
  }
  for (; k < PI4_MESSAGE_LENGTH; ++k) text[k] = ' ';
}

static uint8_t pi4_character_code(char c) {
  uint8_t code;
  for (code = 0; code < PI4_ALPHABET_SIZE; ++code) {
    if (PI4_READ_FLASH(&pi4_alphabet[code]) == c) return code;
  }
  return PI4_SPACE_CODE;
}

uint64_t pi4_pack_message(const char text[PI4_MESSAGE_LENGTH]) {
  uint64_t value = 0;
  uint8_t k;
  for (k = 0; k < PI4_MESSAGE_LENGTH; ++k) {
    value = value * PI4_ALPHABET_SIZE + pi4_character_code(text[k]);
  }
  return value;
}

uint8_t pi4_word_parity(uint32_t word) {
  uint8_t parity = 0;
  /* Each pass clears the lowest set bit and flips the parity. */
  for (; word != 0; word &= word - 1) parity ^= 1;
  return parity;
}

/* The register holds the newest input bit in bit 0 and the bit of k steps
 * before in bit k. Each step shifts in one bit, the 42 message bits from
 * bit 41 down and then 31 zeros that flush the register, and gives two
 * coded bits: the parity of the taps of the first polynomial, then of the
 * second. */
void pi4_convolutional_encode(uint64_t value, uint8_t bits[PI4_SYMBOL_COUNT]) {
  uint32_t shift_register = 0;
  uint8_t step;
  for (step = 0; step < PI4_MESSAGE_BITS + PI4_FLUSH_BITS; ++step) {
    /* After 42 shifts the bit tested is always 0: the flush bits. */
    uint8_t input = (uint8_t)((value >> (PI4_MESSAGE_BITS - 1)) & 1);
    value <<= 1;
    shift_register = (shift_register << 1) | input;
    bits[2 * step] = pi4_word_parity(shift_register & PI4_FIRST_POLYNOMIAL);
    bits[2 * step + 1] =
        pi4_word_parity(shift_register & PI4_SECOND_POLYNOMIAL);
  }
}

static uint8_t pi4_bit_reverse8(uint8_t counter) {
  uint8_t reversed = 0;
  uint8_t j;
  for (j = 0; j < 8; ++j) {
    reversed = (uint8_t)((reversed << 1) | (counter & 1));
    counter >>= 1;
  }
  return reversed;
}

/* A counter runs from 0 to 255; each reversed counter below 146 is the
 * place of the next coded bit, in order. So the destination is indexed by
 * the reversed counter and the source runs straight through (the other
 * way round is the inverse permutation, which a receiver would not undo).
 * To need no second array, every coded bit stays in bit 0 of its cell
 * until it is read, and its new place receives it in bit 1. */
void pi4_interleave(uint8_t bits[PI4_SYMBOL_COUNT]) {
  uint8_t source = 0;
  uint16_t counter;
  uint8_t k;
  for (counter = 0; counter < 256; ++counter) {
    uint8_t target = pi4_bit_reverse8((uint8_t)counter);
    if (target < PI4_SYMBOL_COUNT) {
      bits[target] = (uint8_t)((bits[target] & 1) | (bits[source] & 1) << 1);
      ++source;
    }
  }
  for (k = 0; k < PI4_SYMBOL_COUNT; ++k) bits[k] >>= 1;
}

void pi4_merge_sync(uint8_t bits[PI4_SYMBOL_COUNT]) {
  uint8_t k;
  for (k = 0; k < PI4_SYMBOL_COUNT; ++k) {
    bits[k] =
        (uint8_t)(2 * bits[k] + (PI4_READ_FLASH(&pi4_sync_vector[k]) - '0'));
  }
}

void pi4_encode(const char* message, uint8_t symbols[PI4_SYMBOL_COUNT]) {
  char text[PI4_MESSAGE_LENGTH];
  pi4_normalise_message(message, text);
  pi4_convolutional_encode(pi4_pack_message(text), symbols);
  pi4_interleave(symbols);
  pi4_merge_sync(symbols);
}

void pi4_pack_symbols(const uint8_t symbols[PI4_SYMBOL_COUNT],
                      uint8_t bytes[PI4_SYMBOL_BYTE_COUNT]) {
  uint8_t k, j;
  for (k = 0; k < PI4_SYMBOL_BYTE_COUNT; ++k) {
    uint8_t byte = 0;
    /* Byte 36 has two symbols; two zero symbols fill its low bits. */
    for (j = 0; j < 4; ++j) {
      uint8_t n = (uint8_t)(4 * k + j);
      uint8_t symbol = n < PI4_SYMBOL_COUNT ? (uint8_t)(symbols[n] & 3) : 0;
      byte = (uint8_t)(byte << 2 | symbol);
    }
    bytes[k] = byte;
  }
}
