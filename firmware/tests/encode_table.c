/* SPDX-License-Identifier: GPL-3.0-or-later */
/* Encodes a table of messages with the library and prints, for each, the
 * message, its 146 symbols as digits and its packed bytes as the five
 * "de" lines of talvor's include file. Built for the build machine it
 * prints on standard output; built for an ATmega328P it prints over the
 * UART and then the most stack that pi4_encode and pi4_pack_symbols used,
 * and stops the controller. */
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
#else
#include <stdio.h>

static void PutCharacter(char c) { putchar(c); }
#endif

static const char* const kMessages[] = {
    "PI4 TEST", "////////", "00000000", "ORSEL",   "pi4 test/9xyz",
    "ab#d",     "A",        "G4JNT/P",  "Z9 0/Y1", "QRV QRV QRV"};

static void PutText(const char* text) {
  while (*text != '\0') PutCharacter(*text++);
}

static void PutHexCell(uint8_t byte) {
  static const char kDigits[] = "0123456789ABCDEF";
  PutText("0x");
  PutCharacter(kDigits[byte >> 4]);
  PutCharacter(kDigits[byte & 15]);
}

static void PutSymbols(const char* message,
                       const uint8_t symbols[PI4_SYMBOL_COUNT]) {
  uint8_t bytes[PI4_SYMBOL_BYTE_COUNT];
  uint8_t k;
  PutCharacter('\'');
  PutText(message);
  PutText("'\n");
  for (k = 0; k < PI4_SYMBOL_COUNT; ++k) {
    PutCharacter((char)('0' + symbols[k]));
  }
  PutCharacter('\n');
  pi4_pack_symbols(symbols, bytes);
  for (k = 0; k < PI4_SYMBOL_BYTE_COUNT; ++k) {
    if (k % 8 == 0) PutText("    de  ");
    PutHexCell(bytes[k]);
    if (k == PI4_SYMBOL_BYTE_COUNT - 1) {
      PutText(" \n");
    } else if (k % 8 == 7) {
      PutCharacter('\n');
    } else {
      PutText(", ");
    }
  }
}

#if defined(__AVR__)
static void PutNumber(uint16_t n) {
  char digits[6];
  uint8_t count = 0;
  do {
    digits[count++] = (char)('0' + n % 10);
    n /= 10;
  } while (n != 0);
  while (count > 0) PutCharacter(digits[--count]);
}

/* The end of .data and .bss: everything from here up to the stack
 * pointer is free RAM. */
extern uint8_t __heap_start;

/* Paints the free RAM below the stack pointer with `paint`, runs
 * pi4_encode (or pi4_pack_symbols), and returns how many bytes below the
 * caller's stack pointer the call changed: its whole stack, the return
 * address included. Inlined, so that the stack pointer read here is the
 * one the call starts from. */
static inline __attribute__((always_inline)) uint16_t StackUsed(
    uint8_t paint, const char* message, uint8_t symbols[PI4_SYMBOL_COUNT],
    uint8_t bytes[PI4_SYMBOL_BYTE_COUNT]) {
  uint8_t* const top = (uint8_t*)SP; /* the next byte a push writes */
  uint8_t* p;
  for (p = &__heap_start; p <= top; ++p) *p = paint;
  if (bytes == 0) {
    pi4_encode(message, symbols);
  } else {
    pi4_pack_symbols(symbols, bytes);
  }
  for (p = &__heap_start; p <= top && *p == paint; ++p) {
  }
  return (uint16_t)(top + 1 - p);
}

static uint16_t Larger(uint16_t a, uint16_t b) { return a > b ? a : b; }
#endif

int main(void) {
  uint8_t symbols[PI4_SYMBOL_COUNT];
  uint8_t k;
#if defined(__AVR__)
  uint8_t bytes[PI4_SYMBOL_BYTE_COUNT];
  uint16_t encode_stack = 0, pack_stack = 0;
  /* 1 Mbit/s from 16 MHz: the simulator does not care for the rate. */
  UBRR0 = 0;
  UCSR0B = 1 << TXEN0;
#endif
  for (k = 0; k < sizeof kMessages / sizeof kMessages[0]; ++k) {
#if defined(__AVR__)
    /* Two paints, in case a byte the call writes equals one of them. */
    encode_stack =
        Larger(encode_stack, StackUsed(0xAA, kMessages[k], symbols, 0));
    encode_stack =
        Larger(encode_stack, StackUsed(0x55, kMessages[k], symbols, 0));
    pack_stack = Larger(pack_stack, StackUsed(0xAA, 0, symbols, bytes));
    pack_stack = Larger(pack_stack, StackUsed(0x55, 0, symbols, bytes));
#else
    pi4_encode(kMessages[k], symbols);
#endif
    PutSymbols(kMessages[k], symbols);
  }
#if defined(__AVR__)
  PutText("stack pi4_encode ");
  PutNumber(encode_stack);
  PutText(" pi4_pack_symbols ");
  PutNumber(pack_stack);
  PutCharacter('\n');
  /* Asleep with interrupts off, the simulator stops. */
  cli();
  sleep_cpu();
#endif
  return 0;
}
