/* SPDX-License-Identifier: GPL-3.0-or-later */
/* Built three times for an ATmega328P: with the PI4 calls, with the JT4
 * calls, and with neither: the difference in flash is what the library
 * costs a sketch that sends one mode, its tables, its share of the
 * compiler's run-time helpers and the calls included, and the difference
 * in .data and .bss its static RAM. All three programs have the same
 * buffers, so that the run-time start-up is the same in each; they are
 * linked as the Arduino IDE links a sketch, dropping what is not called. */
#include <stdint.h>

#include "beacon_encoder.h"

char message[JT4_MESSAGE_LENGTH + 1];
uint8_t symbols[JT4_SYMBOL_COUNT];
uint8_t bytes[JT4_SYMBOL_BYTE_COUNT];

int main(void) {
#if defined(WITH_PI4)
  pi4_encode(message, symbols);
  pi4_pack_symbols(symbols, bytes);
#elif defined(WITH_JT4)
  bytes[0] = (uint8_t)jt4_encode(message, symbols);
  jt4_pack_symbols(symbols, bytes);
#endif
  return message[0] + symbols[0] + bytes[0];
}
