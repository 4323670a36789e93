/* SPDX-License-Identifier: GPL-3.0-or-later */
/* Beacon encoder for microcontrollers: a message in, the four-level
 * channel symbols of a PI4 transmission (146) or a JT4 transmission (206)
 * out.
 *
 * C99 with no heap, no stdio and no floating point. Each encoding works
 * inside the caller's symbol array; on AVR the tables stay in flash. The
 * two modes share one convolutional code and one interleaver; a decoder
 * finds here what it needs of them: the polynomials, the interleave
 * order and both sync vectors.
 */
#ifndef BEACON_ENCODER_H_
#define BEACON_ENCODER_H_

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- The stages both modes share ---- */

/* The two tap masks of the rate-1/2, constraint-length-32 convolutional
 * code, in output order: each data bit gives the parity of the first
 * mask's taps, then of the second's. Bit k of a mask taps the data bit of
 * k steps before, bit 0 the newest. */
#define BEACON_FIRST_POLYNOMIAL UINT32_C(0xF2D05351)
#define BEACON_SECOND_POLYNOMIAL UINT32_C(0xE4613C47)
/* Zero bits after the data that flush the register: 31, so that each
 * data bit reaches every tap. */
#define BEACON_FLUSH_BITS 31

/* The exclusive-or of the 32 bits of a word. */
uint8_t beacon_word_parity(uint32_t word);

/* Codes `data_bits` bits of `data`, the first in bit 7 of data[0], and
 * the flush bits: 2 * (data_bits + 31) coded bits, 0 or 1, one per byte
 * of `bits`. */
void beacon_convolutional_encode(const uint8_t* data, uint8_t data_bits,
                                 uint8_t* bits);

/* Reorders `count` bits (at most 256, one per byte) in place: coded bit k
 * moves to the k-th number below `count` in the order of the 8-bit
 * bit-reversed counter 0, 128, 64, 192, 32, ... */
void beacon_interleave(uint8_t* bits, uint16_t count);

/* The interleave order as a table for a receiver: order[k] is where coded
 * bit k is sent, for k below `count`. */
void beacon_interleave_order(uint16_t count, uint8_t* order);

/* Packs `count` symbols (0 to 3) four to a byte, the first of each four
 * in bits 7-6; zero symbols fill out the last byte. */
void beacon_pack_symbols(const uint8_t* symbols, uint16_t count,
                         uint8_t* bytes);

/* ---- PI4 ---- */

#define PI4_MESSAGE_LENGTH 8
#define PI4_SYMBOL_COUNT 146
#define PI4_SYMBOL_BYTE_COUNT 37
/* The data bits of a message: 38^8 values fit in 42 bits. */
#define PI4_SOURCE_BIT_COUNT 42

/* The 38 characters a message can carry; a character's code is its
 * position here. */
#define PI4_SYMBOL_ALPHABET "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ /"

/* What pi4_encode changed of a message to fit PI4, as bits of its
 * result: */
#define PI4_CUT 1      /* longer than eight characters: the rest left out */
#define PI4_CAPITALS 2 /* lower-case letters sent as capitals */
#define PI4_REPLACED 4 /* characters outside the alphabet sent as spaces */

/* Encodes a NUL-terminated message: its first eight characters are sent,
 * a shorter message is filled out with spaces, lower-case letters are
 * sent as capitals and any other byte outside the alphabet as a space.
 * Each symbol is 0 to 3: the data bit in bit 1, the sync bit in bit 0.
 * Returns 0 when the message is sent as typed (filled out with spaces),
 * else the changes: PI4_CUT, PI4_CAPITALS and PI4_REPLACED or-ed
 * together (of the eight characters sent, and PI4_CUT). */
int pi4_encode(const char* message, uint8_t symbols[PI4_SYMBOL_COUNT]);

/* Packs the symbols four to a byte, the first of each four in bits 7-6;
 * byte 36 holds the last two symbols in its top four bits. */
void pi4_pack_symbols(const uint8_t symbols[PI4_SYMBOL_COUNT],
                      uint8_t bytes[PI4_SYMBOL_BYTE_COUNT]);

/* Bit k (0 or 1) of the 146-bit PI4 sync vector. */
uint8_t pi4_sync_bit(uint8_t k);

/* The stages of pi4_encode, in the order it calls them. */

/* The first eight characters of a NUL-terminated message, filled out with
 * spaces, a to z made capitals; other bytes are kept as they are. */
void pi4_normalise_message(const char* message, char text[PI4_MESSAGE_LENGTH]);

/* The eight characters as a base-38 number, the first one most
 * significant; a byte outside the alphabet counts as a space. The value
 * is below 38^8, so it has at most 42 bits. */
uint64_t pi4_pack_message(const char text[PI4_MESSAGE_LENGTH]);

/* The 42 bits of a packed message, the most significant first, and 31
 * flush bits through the convolutional code: 146 coded bits, one per
 * byte. */
void pi4_convolutional_encode(uint64_t value, uint8_t bits[PI4_SYMBOL_COUNT]);

/* Reorders the 146 bits (0 or 1, one per byte) in place by 8-bit bit
 * reversal. */
void pi4_interleave(uint8_t bits[PI4_SYMBOL_COUNT]);

/* Turns the 146 interleaved bits in place into channel symbols: twice the
 * data bit plus the bit of the PI4 sync vector. */
void pi4_merge_sync(uint8_t bits[PI4_SYMBOL_COUNT]);

/* ---- JT4 ---- */

#define JT4_SYMBOL_COUNT 206
#define JT4_SYMBOL_BYTE_COUNT 52
#define JT4_SOURCE_BIT_COUNT 72
#define JT4_SOURCE_BYTE_COUNT 9
/* What a message is read as: its first 22 characters once runs of spaces
 * are one space. */
#define JT4_MESSAGE_LENGTH 22
/* Free text sends at most 13 characters. */
#define JT4_TEXT_LENGTH 13

/* The characters a JT4 message may hold (lower-case letters are sent as
 * capitals); free text is coded in base 42 by position here. */
#define JT4_ALPHABET "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ +-./?"

/* The message types, as jt4_encode and jt4_pack_message return them and
 * WSJT-X numbers them:
 * 1 two calls (or CQ, QRZ, DE) and a locator or report;
 * 2, 3 a call with a prefix or suffix of the short list ("type 1");
 * 4, 5 CQ, QRZ or DE and a call with any other prefix or suffix ("type 2");
 * 6 free text, up to 13 characters of the alphabet.
 * Negative: a message that cannot be sent, nothing but spaces or a
 * character outside the alphabet. */
#define JT4_STANDARD 1
#define JT4_PREFIX 2
#define JT4_SUFFIX 3
#define JT4_LONG_PREFIX 4
#define JT4_LONG_SUFFIX 5
#define JT4_FREE_TEXT 6
#define JT4_EMPTY (-1)
#define JT4_BAD_CHARACTER (-2)

/* A message's 72 source bits, the first in bit 7 of bits[0]: 28 bits of
 * the first call (or CQ, QRZ, DE and their forms), 28 of the second call,
 * and 16 of the locator or report, whose top bit marks free text (then
 * all 72 bits carry the text). `inverted_sync` is 1 for a message that is
 * sent with the sync vector inverted: one whose first '-' (in the 22
 * characters read) is at position 8 to 20 and followed by 0 to 3, as a
 * report -01 to -39 after two words. */
typedef struct {
  uint8_t bits[JT4_SOURCE_BYTE_COUNT];
  uint8_t inverted_sync;
} jt4_source;

/* Set in jt4_encode's result when a receiver will show other than the
 * message as typed (trailing spaces aside), as jt4_unpack_message gives
 * it: lower case as capitals, a run of spaces as one, free text cut after
 * 13 characters, no locator after a compound call, a call that is no
 * standard call sent as another form. */
#define JT4_CHANGED 64
/* The message type (or the negative failure) in jt4_encode's result. */
#define JT4_TYPE(result) ((result) < 0 ? (result) : (result) & ~JT4_CHANGED)

/* Encodes a NUL-terminated message into 206 symbols, each 0 to 3: the
 * data bit in bit 1, the sync bit in bit 0. Returns the message type,
 * with JT4_CHANGED or-ed in when the message was changed to fit JT4; or
 * JT4_EMPTY or JT4_BAD_CHARACTER (and leaves the symbols as they were).
 * A message that is no standard form is sent as free text: its first 13
 * characters. */
int jt4_encode(const char* message, uint8_t symbols[JT4_SYMBOL_COUNT]);

/* Packs the 206 symbols four to a byte, as pi4_pack_symbols does; byte 51
 * holds the last two symbols in its top four bits. */
void jt4_pack_symbols(const uint8_t symbols[JT4_SYMBOL_COUNT],
                      uint8_t bytes[JT4_SYMBOL_BYTE_COUNT]);

/* Bit k (0 or 1) of the 206-bit JT4 sync vector. */
uint8_t jt4_sync_bit(uint8_t k);

/* The stages of jt4_encode. */

/* The message as it is read: capitals, each run of spaces one space (a
 * leading run too), cut to 22 characters and filled out with spaces.
 * Returns its length (0 to 22), JT4_EMPTY or JT4_BAD_CHARACTER. What a
 * receiver shows is this text, unless the message did not fit. */
int jt4_normalise_message(const char* message, char text[JT4_MESSAGE_LENGTH]);

/* Source-encodes a message into its 72 bits; returns the type as
 * jt4_encode does. */
int jt4_pack_message(const char* message, jt4_source* source);

/* The source bits through the convolutional code, the interleaver and the
 * sync vector: the 206 symbols. */
void jt4_encode_source(const jt4_source* source,
                       uint8_t symbols[JT4_SYMBOL_COUNT]);

/* ---- Back to text (beacon_unpack.c: for receivers and PC tools, and
 * for jt4_encode to say what a receiver shows) ---- */

/* The eight characters a packed PI4 value decodes to, and a NUL; a value
 * of 38^8 or more is taken modulo 38^8. */
void pi4_unpack_message(uint64_t value, char text[PI4_MESSAGE_LENGTH + 1]);

/* The text a receiver shows for 72 source bits, and a NUL: at most 22
 * characters, no trailing spaces. */
void jt4_unpack_message(const uint8_t bits[JT4_SOURCE_BYTE_COUNT],
                        char text[JT4_MESSAGE_LENGTH + 1]);

#ifdef __cplusplus
}
#endif

#endif /* BEACON_ENCODER_H_ */
