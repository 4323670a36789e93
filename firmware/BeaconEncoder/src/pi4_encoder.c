/* SPDX-License-Identifier: GPL-3.0-or-later */
#include <stddef.h>

#include "beacon_encoder.h"
#include "beacon_flash.h"

#define PI4_ALPHABET_SIZE 38
#define PI4_SPACE_CODE 36

static const char pi4_alphabet[] BEACON_FLASH = PI4_SYMBOL_ALPHABET;

/* One character "0" or "1" per channel symbol. */
static const char pi4_sync_vector[] BEACON_FLASH =
    "001001111010101001000100011001"
    "111001111100110111101011011010"
    "000011111010100000111110100100"
    "101000010011000001100001100111"
    "01110110101010000111000011";

/* Text is filled to its full length with no terminator. A longer message is cut, and a shorter one
   is padded with spaces. */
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

/* The character's position in the alphabet, PI4_ALPHABET_SIZE for one
 * outside it. */
static uint8_t pi4_alphabet_position(char c) {
  uint8_t code;
  for (code = 0; code < PI4_ALPHABET_SIZE; ++code) {
    if (BEACON_READ_FLASH(&pi4_alphabet[code]) == c) return code;
  }
  return PI4_ALPHABET_SIZE;
}

static uint8_t pi4_character_code(char c) {
  const uint8_t code = pi4_alphabet_position(c);
  return code < PI4_ALPHABET_SIZE ? code : PI4_SPACE_CODE;
}

/* What pi4_normalise_message and the packing change of a message. */
static int pi4_changes(const char* message) {
  int changes = 0;
  uint8_t k;
  if (message == NULL) return 0;
  for (k = 0; message[k] != '\0'; ++k) {
    if (k == PI4_MESSAGE_LENGTH) return changes | PI4_CUT;
    if (message[k] >= 'a' && message[k] <= 'z') {
      changes |= PI4_CAPITALS;
    } else if (pi4_alphabet_position(message[k]) == PI4_ALPHABET_SIZE) {
      changes |= PI4_REPLACED;
    }
  }
  return changes;
}

/* Reads the text as a base-38 number, first character most significant. Eight characters stay
   below 38^8, about 4.35e12, which fits in 42 bits (about 4.40e12). */
uint64_t pi4_pack_message(const char text[PI4_MESSAGE_LENGTH]) {
  uint64_t value = 0;
  uint8_t k;
  for (k = 0; k < PI4_MESSAGE_LENGTH; ++k) {
    value = value * PI4_ALPHABET_SIZE + pi4_character_code(text[k]);
  }
  return value;
}

/* The 42 value bits go to the shared encoder as six bytes, the most
 * significant bit first. */
void pi4_convolutional_encode(uint64_t value, uint8_t bits[PI4_SYMBOL_COUNT]) {
  uint8_t data[6];
  uint8_t k;
  /* Moves bit 41 up to bit 47, the top of data[0], and leaves the last six bits of data[5] zero; a
     value of 1 gives data[5] = 0x40. */
  value <<= 48 - PI4_SOURCE_BIT_COUNT;
  for (k = 0; k < 6; ++k) data[k] = (uint8_t)(value >> (40 - 8 * k));
  beacon_convolutional_encode(data, PI4_SOURCE_BIT_COUNT, bits);
}

void pi4_interleave(uint8_t bits[PI4_SYMBOL_COUNT]) {
  beacon_interleave(bits, PI4_SYMBOL_COUNT);
}

uint8_t pi4_sync_bit(uint8_t k) {
  return (uint8_t)(BEACON_READ_FLASH(&pi4_sync_vector[k]) - '0');
}

/* Works in place and expects plain 0 or 1 bits, so it must run once, after interleaving: the sync
   bits keep their channel positions. Data bit 1 with sync bit 0 gives symbol 2. */
void pi4_merge_sync(uint8_t bits[PI4_SYMBOL_COUNT]) {
  uint8_t k;
  for (k = 0; k < PI4_SYMBOL_COUNT; ++k) {
    bits[k] = (uint8_t)(2 * bits[k] + pi4_sync_bit(k));
  }
}

int pi4_encode(const char* message, uint8_t symbols[PI4_SYMBOL_COUNT]) {
  char text[PI4_MESSAGE_LENGTH];
  pi4_normalise_message(message, text);
  pi4_convolutional_encode(pi4_pack_message(text), symbols);
  pi4_interleave(symbols);
  pi4_merge_sync(symbols);
  return pi4_changes(message);
}

void pi4_pack_symbols(const uint8_t symbols[PI4_SYMBOL_COUNT],
                      uint8_t bytes[PI4_SYMBOL_BYTE_COUNT]) {
  beacon_pack_symbols(symbols, PI4_SYMBOL_COUNT, bytes);
}
