/* SPDX-License-Identifier: GPL-3.0-or-later */
/* Encodes one JT4 message per input line with the library and prints, for
 * each, the message, its type, its 206 symbols as digits and its 52
 * packed bytes in hexadecimal; an empty line or the end of the input ends
 * the run. Built for the build machine it reads standard input and
 * writes standard output; built for an ATmega328P it reads and writes
 * UART 0, then prints the most stack that jt4_encode and jt4_pack_symbols
 * used, and stops the controller. */
#include <stdint.h>

#include "beacon_encoder.h"

#if defined(__AVR__)
#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/sleep.h>

static void PutCharacter(char c) {
  while (!(UCSR0A & (1 << UDRE0))) {
  }
  UDR0 = (uint8_t)c;
}

static int GetCharacter(void) {
  while (!(UCSR0A & (1 << RXC0))) {
  }
  return UDR0;
}
#else
#include <stdio.h>

static void PutCharacter(char c) { putchar(c); }
static int GetCharacter(void) { return getchar(); }
#endif

/* Longer than the 22 characters JT4 reads, for the tests of the cut. */
#define LINE_LENGTH 63

static void PutText(const char* text) {
  while (*text != '\0') PutCharacter(*text++);
}

static void PutNumber(int n) {
  char digits[6];
  uint8_t count = 0;
  if (n < 0) {
    PutCharacter('-');
    n = -n;
  }
  do {
    digits[count++] = (char)('0' + n % 10);
    n /= 10;
  } while (n != 0);
  while (count > 0) PutCharacter(digits[--count]);
}

/* The next line without its end, cut to LINE_LENGTH; 0 at an empty line
 * or the end of the input. */
static uint8_t ReadLine(char line[LINE_LENGTH + 1]) {
  uint8_t length = 0;
  int c;
  while ((c = GetCharacter()) != '\n' && c != -1) {
    if (c != '\r' && length < LINE_LENGTH) line[length++] = (char)c;
  }
  line[length] = '\0';
  return length;
}

#if defined(__AVR__)
/* The end of .data and .bss: everything from here up to the stack
 * pointer is free RAM. */
extern uint8_t __heap_start;

/* Paints the free RAM below the stack pointer with `paint`, runs
 * jt4_encode (or jt4_pack_symbols when `bytes` is given) and returns how
 * many bytes below the caller's stack pointer the call changed: its whole
 * stack, the return address included. Inlined, so that the stack pointer
 * read here is the one the call starts from. */
static inline __attribute__((always_inline)) uint16_t StackUsed(
    uint8_t paint, const char* message, uint8_t symbols[JT4_SYMBOL_COUNT],
    uint8_t bytes[JT4_SYMBOL_BYTE_COUNT], int* type) {
  uint8_t* const top = (uint8_t*)SP; /* the next byte a push writes */
  uint8_t* p;
  for (p = &__heap_start; p <= top; ++p) *p = paint;
  if (bytes == 0) {
    *type = JT4_TYPE(jt4_encode(message, symbols));
  } else {
    jt4_pack_symbols(symbols, bytes);
  }
  for (p = &__heap_start; p <= top && *p == paint; ++p) {
  }
  return (uint16_t)(top + 1 - p);
}

static uint16_t Larger(uint16_t a, uint16_t b) { return a > b ? a : b; }
#endif

int main(void) {
  static char line[LINE_LENGTH + 1];
  static uint8_t symbols[JT4_SYMBOL_COUNT];
  static uint8_t bytes[JT4_SYMBOL_BYTE_COUNT];
  static const char kDigits[] = "0123456789ABCDEF";
  uint8_t k;
  int type = 0;
#if defined(__AVR__)
  uint16_t encode_stack = 0, pack_stack = 0;
  /* 1 Mbit/s from 16 MHz: the simulator does not care for the rate. */
  UBRR0 = 0;
  UCSR0B = (1 << TXEN0) | (1 << RXEN0);
#endif
  while (ReadLine(line) > 0) {
#if defined(__AVR__)
    /* Two paints, in case a byte the call writes equals one of them. */
    encode_stack =
        Larger(encode_stack, StackUsed(0xAA, line, symbols, 0, &type));
    encode_stack =
        Larger(encode_stack, StackUsed(0x55, line, symbols, 0, &type));
#else
    type = JT4_TYPE(jt4_encode(line, symbols));
#endif
    PutCharacter('\'');
    PutText(line);
    PutText("'\ntype ");
    PutNumber(type);
    PutCharacter('\n');
    if (type < 0) continue;
    for (k = 0; k < JT4_SYMBOL_COUNT; ++k) {
      PutCharacter((char)('0' + symbols[k]));
    }
    PutCharacter('\n');
#if defined(__AVR__)
    pack_stack = Larger(pack_stack, StackUsed(0xAA, 0, symbols, bytes, &type));
    pack_stack = Larger(pack_stack, StackUsed(0x55, 0, symbols, bytes, &type));
#else
    jt4_pack_symbols(symbols, bytes);
#endif
    for (k = 0; k < JT4_SYMBOL_BYTE_COUNT; ++k) {
      PutCharacter(kDigits[bytes[k] >> 4]);
      PutCharacter(kDigits[bytes[k] & 15]);
    }
    PutCharacter('\n');
  }
#if defined(__AVR__)
  PutText("stack jt4_encode ");
  PutNumber((int)encode_stack);
  PutText(" jt4_pack_symbols ");
  PutNumber((int)pack_stack);
  PutCharacter('\n');
  /* Asleep with interrupts off, the simulator stops. */
  cli();
  sleep_cpu();
#endif
  return 0;
}
