/* SPDX-License-Identifier: GPL-3.0-or-later */
#include "beacon_dds.h"

#include <avr/io.h>

/* Drives the DDS by toggling port B pins: a shift clocks 40 bits in without touching FQ_UD, and
   the separate update makes them take effect, so an update needs a complete shift before it. */
#define W_CLK _BV(PB1)
#define FQ_UD _BV(PB2)
#define DATA _BV(PB3)
#define RESET _BV(PB4)

/* Each pin pulse is two single-cycle instructions, already longer than
 * the shortest pulse the DDS takes. */
static void Pulse(uint8_t pin) {
  PORTB |= pin;
  PORTB &= (uint8_t)~pin;
}

void beacon_dds_start(uint8_t control) {
  DDRB |= W_CLK | FQ_UD | DATA | RESET;
  PORTB &= (uint8_t) ~(W_CLK | FQ_UD | DATA | RESET);
  Pulse(RESET);
  /* After the reset, one W_CLK pulse and then one on FQ_UD switch the DDS to serial loading, which
     the shift below relies on. */
  Pulse(W_CLK);
  Pulse(FQ_UD);
  beacon_dds_shift(0, (uint8_t)(control | BEACON_DDS_POWER_DOWN));
  beacon_dds_update();
}

static void ShiftByte(uint8_t byte) {
  uint8_t k;
  for (k = 0; k < 8; ++k) {
    if (byte & 1) {
      PORTB |= DATA;
    } else {
      PORTB &= (uint8_t)~DATA;
    }
    Pulse(W_CLK);
    byte >>= 1;
  }
}

void beacon_dds_shift(uint32_t word, uint8_t control) {
  uint8_t k;
  for (k = 0; k < 4; ++k) {
    ShiftByte((uint8_t)word);
    word >>= 8;
  }
  ShiftByte(control);
}

void beacon_dds_update(void) { Pulse(FQ_UD); }
