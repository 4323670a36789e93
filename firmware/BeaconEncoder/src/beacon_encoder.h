/* SPDX-License-Identifier: GPL-3.0-or-later */
/* PI4 encoder for microcontrollers: an eight-character message in, the
 * 146 four-level channel symbols of a PI4 transmission out.
 *
 * C99 with no heap, no stdio and no floating point. The whole encoding
 * works inside the caller's 146-byte symbol array; on AVR the tables stay
 * in flash.
 */
#ifndef BEACON_ENCODER_H_
#define BEACON_ENCODER_H_

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PI4_MESSAGE_LENGTH 8
#define PI4_SYMBOL_COUNT 146
#define PI4_SYMBOL_BYTE_COUNT 37

/* The 38 characters a message can carry; a character's code is its
 * position here. */
#define PI4_SYMBOL_ALPHABET "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ /"

/* Encodes a NUL-terminated message: its first eight characters are sent,
 * a shorter message is filled out with spaces, lower-case letters are
 * sent as capitals and any other byte outside the alphabet as a space.
 * Each symbol is 0 to 3: the data bit in bit 1, the sync bit in bit 0. */
void pi4_encode(const char* message, uint8_t symbols[PI4_SYMBOL_COUNT]);

/* Packs the symbols four to a byte, the first of each four in bits 7-6;
 * byte 36 holds the last two symbols in its top four bits. */
void pi4_pack_symbols(const uint8_t symbols[PI4_SYMBOL_COUNT],
                      uint8_t bytes[PI4_SYMBOL_BYTE_COUNT]);

/* The stages of pi4_encode, in the order it calls them. */

/* The first eight characters of a NUL-terminated message, filled out with
 * spaces, a to z made capitals; other bytes are kept as they are. */
void pi4_normalise_message(const char* message, char text[PI4_MESSAGE_LENGTH]);

/* The eight characters as a base-38 number, the first one most
 * significant; a byte outside the alphabet counts as a space. The value
 * is below 38^8, so it has at most 42 bits. */
uint64_t pi4_pack_message(const char text[PI4_MESSAGE_LENGTH]);

/* The exclusive-or of the 32 bits of a word. */
uint8_t pi4_word_parity(uint32_t word);

/* The 42 bits of a packed message and 31 flush bits through the rate-1/2,
 * constraint-length-32 convolutional code: 146 coded bits, one per byte. */
void pi4_convolutional_encode(uint64_t value, uint8_t bits[PI4_SYMBOL_COUNT]);

/* Reorders the 146 bits (0 or 1, one per byte) in place by 8-bit bit
 * reversal. */
void pi4_interleave(uint8_t bits[PI4_SYMBOL_COUNT]);

/* Turns the 146 interleaved bits in place into channel symbols: twice the
 * data bit plus the bit of the PI4 sync vector. */
void pi4_merge_sync(uint8_t bits[PI4_SYMBOL_COUNT]);

#ifdef __cplusplus
}
#endif

#endif /* BEACON_ENCODER_H_ */
