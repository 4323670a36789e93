/* SPDX-License-Identifier: GPL-3.0-or-later */
/* The serial port at 9600 baud, 8N1: the GPS receiver's sentences come in
 * on RX (Arduino pin 0), the beacon's report goes out on TX (pin 1). */
#ifndef BEACON_SERIAL_H_
#define BEACON_SERIAL_H_

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

void beacon_serial_start(void);

/* The next byte received, or -1 when none is waiting. Bytes that arrive
 * while 63 are waiting are lost. */
int16_t beacon_serial_read(void);

/* Whether a byte is waiting; call it with interrupts off before sleeping,
 * so that none arrives between the call and the sleep. */
uint8_t beacon_serial_waiting(void);

/* Sends the text and a line end (CR LF), waiting for each byte to go:
 * about 1 ms a byte. */
void beacon_serial_say(const char* text);
void beacon_serial_write(const char* text);

#ifdef __cplusplus
}
#endif

#endif /* BEACON_SERIAL_H_ */
