/* SPDX-License-Identifier: GPL-3.0-or-later */
/* The beacon's minute as a list of events: at which instant the DDS
 * changes to which tone. Plain C over plain values, no hardware.
 *
 * Times are counts of the beacon's timer, BEACON_COUNTS_PER_SECOND a
 * second, from second 0 of the minute (the GPS pulse that starts it):
 *   PI4  symbol k at k/6 s, 146 symbols (24 1/3 s);
 *   JT4  symbol k at 1 s + k * 2520/11025 s, 206 symbols (about 47.1 s);
 *   a pause, the DDS off, to the next whole second (25 s, 49 s);
 *   the CW identification, FSK at 12 WPM (a dot 0.1 s): the key-down
 *   tone while the key is down, the key-up tone between;
 *   0.5 s off, then the carrier on the reference tone to 59.5 s;
 *   off to the minute's end.
 * Each time is rounded to the nearest count from its own formula, so no
 * rounding adds up over the minute. */
#ifndef BEACON_MINUTE_H_
#define BEACON_MINUTE_H_

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A timer at 16 MHz / 64. */
#define BEACON_COUNTS_PER_SECOND 250000UL
#define BEACON_MINUTE_COUNTS (60UL * BEACON_COUNTS_PER_SECOND)
/* The tone of an event: 0 to 3 the data tones, then these (the order of
 * corvane's tuning words); BEACON_OFF powers the DDS down. */
#define BEACON_REFERENCE_TONE 4
#define BEACON_KEY_UP_TONE 5
#define BEACON_KEY_DOWN_TONE 6
#define BEACON_OFF 0xFF

typedef struct {
  uint32_t at; /* counts from second 0 */
  uint8_t tone;
} beacon_event;

typedef enum {
  BEACON_PART_DATA,
  BEACON_PART_CW,
  BEACON_PART_CARRIER,
  BEACON_PART_END,
  BEACON_PART_DONE
} beacon_part;

/* The state of a minute; beacon_minute_start sets it. */
typedef struct {
  const uint8_t* symbols;
  uint8_t jt4;
  const char* cw;
  beacon_part part;
  uint8_t symbol;    /* the next symbol */
  uint8_t key_down;  /* the key's next state in the CW */
  uint8_t code;      /* what is left of the character being sent */
  uint8_t gap;       /* key-up units owed before the next element */
  uint8_t element;   /* units of the element being sent */
  uint16_t unit;     /* units since the CW's start */
  uint32_t cw_start; /* counts */
} beacon_minute;

/* The Morse code of a character as elements, the first in bit 0 (1 a
 * dash, 0 a dot), with a 1 above the last; 0 for a character Morse has
 * no code for here. Letters (either case), figures and . , ? / - = */
uint8_t beacon_morse_code(char c);

/* A minute of `symbols` (PI4_SYMBOL_COUNT of them, or JT4_SYMBOL_COUNT
 * when jt4 is 1) and the CW text `cw`; both must last the minute. */
void beacon_minute_start(beacon_minute* minute, const uint8_t* symbols,
                         uint8_t jt4, const char* cw);

/* The next event, in time order; 0 once the minute has none left (after
 * the event that switches the DDS off at 59.5 s). */
uint8_t beacon_minute_next(beacon_minute* minute, beacon_event* event);

#ifdef __cplusplus
}
#endif

#endif /* BEACON_MINUTE_H_ */
