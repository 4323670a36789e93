/* SPDX-License-Identifier: GPL-3.0-or-later */
/* The beacon: its minute sent on the DDS, started on the minute by a GPS
 * receiver, each event timed from the controller's crystal and re-aligned
 * to every GPS pulse.
 *
 *   Arduino pin 8 (PB0, ICP1)  the GPS's one pulse per second (rising edge)
 *   Arduino pin 0 (RX)         the GPS's NMEA sentences, 9600 baud
 *   Arduino pin 1 (TX)         what the beacon does, in lines of text
 *   Arduino pin 3 (PD3)        held to ground at start-up: run free
 *   Arduino pins 9 to 12       the DDS (beacon_dds.h)
 *   Arduino pin 13 (PB5, LED)  lit while the beacon is on GPS time
 *
 * Timer 1 counts at 16 MHz / 64 = 250 kHz (4 us) and captures the count
 * at each pulse's edge in hardware, however late its interrupt runs.
 * Each event is due at a count worked out from its own time in the
 * minute, from the last pulse on, scaled by the counts the crystal made
 * between the last two pulses; so a crystal off by up to 1 % still puts
 * every event within some tens of microseconds. */
#ifndef BEACON_H_
#define BEACON_H_

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
  /* The minute's symbols, 146 for PI4 or 206 for JT4 (jt4 = 1). */
  const uint8_t* symbols;
  uint8_t jt4;
  /* The CW identification, such as "PI4ABC JO22". */
  const char* cw;
  /* corvane's eight tuning words, in flash (PROGMEM). */
  const uint32_t* words;
  /* The DDS's control byte: BEACON_DDS_MULTIPLIER for an AD9851 whose
   * words were planned for six times its reference, else 0. */
  uint8_t control;
  /* 1: start at once and keep time on the crystal alone. */
  uint8_t free_run;
} beacon_config;

/* Sets up the pins, the DDS (powered down), the timer, the pulse input
 * and the serial port, and starts waiting for the GPS (or, running free,
 * sends from now on). The configuration must stay as it is. */
void beacon_start(const beacon_config* config);

/* Reads what the GPS has sent and says on TX when the beacon's state
 * changes; then sleeps until the next interrupt. Call it again and
 * again. */
void beacon_poll(void);

#ifdef __cplusplus
}
#endif

#endif /* BEACON_H_ */
