/* SPDX-License-Identifier: GPL-3.0-or-later */
/* Built twice for an ATmega328P, with and without the two calls: the
 * difference in flash is what the library costs a sketch that sends, its
 * tables, its share of the compiler's run-time helpers and the calls
 * included. Both programs have the same buffers, so that the run-time
 * start-up is the same in both. */
#include <stdint.h>

#include "beacon_encoder.h"

char message[PI4_MESSAGE_LENGTH + 1];
uint8_t symbols[PI4_SYMBOL_COUNT];
uint8_t bytes[PI4_SYMBOL_BYTE_COUNT];

int main(void) {
#if defined(WITH_ENCODER)
  pi4_encode(message, symbols);
  pi4_pack_symbols(symbols, bytes);
#endif
  return message[0] + symbols[0] + bytes[0];
}
