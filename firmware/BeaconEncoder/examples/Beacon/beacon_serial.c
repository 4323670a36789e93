/* SPDX-License-Identifier: GPL-3.0-or-later */
#include "beacon_serial.h"

#include <avr/interrupt.h>
#include <avr/io.h>

/* Receives by interrupt into a ring of 64 bytes, of which the interrupt moves only head and the
   reader only tail; sending polls the port. */
#define BAUD_DIVISOR (F_CPU / 16 / 9600 - 1) /* 103 at 16 MHz: 0.2 % */

/* What the receive interrupt keeps until the main loop reads it. */
static volatile uint8_t received[64];
static volatile uint8_t head, tail;

ISR(USART_RX_vect) {
  const uint8_t byte = UDR0;
  const uint8_t next = (uint8_t)((head + 1) & 63);
  /* One slot stays unused, as head equal to tail means empty: with tail 0 and head 63, next is 0
     and the byte is dropped. */
  if (next != tail) {
    received[head] = byte;
    head = next;
  }
}

void beacon_serial_start(void) {
  UBRR0H = (uint8_t)(BAUD_DIVISOR >> 8);
  UBRR0L = (uint8_t)BAUD_DIVISOR;
  UCSR0A = 0;
  UCSR0C = _BV(UCSZ01) | _BV(UCSZ00);
  UCSR0B = _BV(RXEN0) | _BV(TXEN0) | _BV(RXCIE0);
}

int16_t beacon_serial_read(void) {
  uint8_t byte;
  if (tail == head) return -1;
  /* Taken before tail moves on, since the interrupt may then refill the slot. */
  byte = received[tail];
  tail = (uint8_t)((tail + 1) & 63);
  return byte;
}

uint8_t beacon_serial_waiting(void) { return tail != head; }

void beacon_serial_write(const char* text) {
  while (*text != '\0') {
    while (!(UCSR0A & _BV(UDRE0))) {
    }
    UDR0 = (uint8_t)*text++;
  }
}

void beacon_serial_say(const char* text) {
  beacon_serial_write(text);
  beacon_serial_write("\r\n");
}
