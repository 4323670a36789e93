/* SPDX-License-Identifier: GPL-3.0-or-later */
#include "beacon.h"

#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/pgmspace.h>
#include <avr/sleep.h>
#include <util/atomic.h>

#include "beacon_dds.h"
#include "beacon_minute.h"
#include "beacon_nmea.h"
#include "beacon_serial.h"

#define NOMINAL BEACON_COUNTS_PER_SECOND
/* A pulse further than this (1 %) from a whole number of seconds after
 * the last one is noise on the line, not a GPS pulse. */
#define PULSE_TOLERANCE (NOMINAL / 100)
/* An event due this soon is sent at once, not waited for. */
#define DUE_MARGIN 16
/* A pulse re-aligns the next event only when it is further away than
 * this (10 ms), so that the timer is never set under its feet. */
#define REALIGN_MARGIN (NOMINAL / 100)
/* For how many seconds an RMC sentence with status A counts as a fix. */
#define FIX_SECONDS 3
#define LED _BV(PB5)
#define PULSE_PIN _BV(PB0)
#define FREE_RUN_PIN _BV(PD3)

typedef enum { kWaiting, kArmed, kSending } State;

static const beacon_config* config;
static uint8_t free_run;
static volatile State state;
static volatile uint8_t minutes_started;
/* Timer 1's overflows: the high half of the 32-bit count. */
static volatile uint16_t overflows;

/* The last GPS pulse: its count, its second in the minute (-1 while the
 * sentences have not named it), the second of the next pulse, and the
 * counts of the last second. */
static volatile uint32_t pulse_at;
static volatile uint8_t pulses;
static volatile int8_t pulse_second = -1;
static volatile int8_t next_second = -1;
static volatile uint8_t fix_age = 255;
static uint32_t counts_per_second = NOMINAL;

/* The minute being sent: at count anchor_at it was anchor_time counts
 * into the minute. The pending event's word is in the DDS, waiting for
 * FQ_UD at count pending_target. */
static uint32_t anchor_at, anchor_time;
static beacon_minute minute;
static beacon_event pending;
static uint32_t pending_target;

/* Timer 1's count extended to 32 bits; with interrupts off. */
static uint32_t Now(void) {
  uint16_t high = overflows;
  const uint16_t low = TCNT1;
  if ((TIFR1 & _BV(TOV1)) && low < 0x8000) ++high;
  return (uint32_t)high << 16 | low;
}

ISR(TIMER1_OVF_vect) { ++overflows; }

/* The count at which the minute reaches `time`: its distance from the
 * anchor, scaled by the crystal's counts per true second. */
static uint32_t Target(uint32_t time) {
  const int32_t distance = (int32_t)(time - anchor_time);
  const int32_t error = (int32_t)(counts_per_second - NOMINAL);
  /* The anchor itself without the divisions: the minute's first event is
   * due at the pulse that starts it. */
  if (distance == 0) return anchor_at;
  return anchor_at + (uint32_t)(distance + distance / 250 * error / 1000);
}

static void Shift(uint8_t tone) {
  if (tone == BEACON_OFF) {
    beacon_dds_shift(0, (uint8_t)(config->control | BEACON_DDS_POWER_DOWN));
  } else {
    beacon_dds_shift(pgm_read_dword(&config->words[tone]), config->control);
  }
}

/* The minute's first event, shifted in. */
static void Arm(void) {
  beacon_minute_start(&minute, config->symbols, config->jt4, config->cw);
  beacon_minute_next(&minute, &pending);
  Shift(pending.tone);
}

static void Schedule(void);

static void StartMinute(uint32_t at) {
  anchor_at = at;
  anchor_time = 0;
  state = kSending;
  ++minutes_started;
  Schedule();
}

/* After the minute's last event: the next minute waits for second 0, or
 * running free follows this one. */
static void EndMinute(void) {
  TIMSK1 &= (uint8_t)~_BV(OCIE1A);
  Arm();
  if (free_run) {
    StartMinute(Target(BEACON_MINUTE_COUNTS));
  } else {
    state = fix_age <= FIX_SECONDS && next_second >= 0 ? kArmed : kWaiting;
  }
}

/* Sets the timer for the pending event; sends it at once when it is due
 * already, and so on with the next. */
static void Schedule(void) {
  for (;;) {
    pending_target = Target(pending.at);
    if ((int32_t)(pending_target - Now()) > DUE_MARGIN) {
      /* A match flag left from before only runs the check below: the
       * timer's flags are not cleared here, where a capture's could go
       * with them. */
      OCR1A = (uint16_t)pending_target;
      TIMSK1 |= _BV(OCIE1A);
      return;
    }
    beacon_dds_update();
    if (!beacon_minute_next(&minute, &pending)) {
      EndMinute();
      return;
    }
    Shift(pending.tone);
  }
}

/* Compare A matches once in each turn of the 16-bit timer; only the turn
 * of the pending event's count sends it. */
ISR(TIMER1_COMPA_vect) {
  if ((int32_t)(Now() - pending_target) < 0) return;
  beacon_dds_update();
  if (!beacon_minute_next(&minute, &pending)) {
    EndMinute();
    return;
  }
  Shift(pending.tone);
  Schedule();
}

/* Whole seconds since the last pulse, within PULSE_TOLERANCE a second;
 * 0 when `now` is no such time. */
static uint8_t SecondsSincePulse(uint32_t now) {
  const uint32_t interval = now - pulse_at;
  uint32_t seconds;
  int32_t off;
  /* One second, the usual case, without a division: an event may be due
   * at this very pulse, behind this interrupt. */
  if (interval - (NOMINAL - PULSE_TOLERANCE) <= 2 * PULSE_TOLERANCE) return 1;
  seconds = (interval + NOMINAL / 2) / NOMINAL;
  off = (int32_t)(interval - seconds * NOMINAL);
  if (seconds <= 1 || seconds > 60) return 0;
  if (off > (int32_t)(seconds * PULSE_TOLERANCE) ||
      off < -(int32_t)(seconds * PULSE_TOLERANCE)) {
    return 0;
  }
  return (uint8_t)seconds;
}

/* The pulse moves the anchor to itself; the pending event is worked out
 * again from it unless it is nearly due. */
static void Realign(uint32_t now, uint8_t seconds) {
  anchor_time += seconds * NOMINAL;
  anchor_at = now;
  if ((int32_t)(pending_target - now) > (int32_t)REALIGN_MARGIN) Schedule();
}

/* The second of the minute `seconds` after `second`, by subtraction: a
 * division would cost the pulse's interrupt 14 us. */
static int8_t Later(int8_t second, uint8_t seconds) {
  uint8_t later = (uint8_t)(second + seconds);
  while (later >= 60) later = (uint8_t)(later - 60);
  return (int8_t)later;
}

/* The GPS pulse's rising edge, captured at the count `now`. */
ISR(TIMER1_CAPT_vect) {
  const uint16_t low = ICR1;
  uint16_t high = overflows;
  uint32_t now;
  /* An overflow not yet counted came before the capture when the capture
   * is in the first half of a turn. */
  if ((TIFR1 & _BV(TOV1)) && low < 0x8000) ++high;
  now = (uint32_t)high << 16 | low;
  uint8_t seconds = pulses > 0 ? SecondsSincePulse(now) : 0;
  /* Noise on the line between two pulses is left alone. */
  if (seconds == 0 && pulses > 0 && now - pulse_at < 2 * NOMINAL) return;
  if (seconds == 1) counts_per_second = now - pulse_at;
  if (seconds > 0 && state == kSending && !free_run) Realign(now, seconds);
  /* The first pulse, or the first after a long gap: the sentences say
   * which second it is. */
  if (seconds == 0) seconds = 1;
  pulse_at = now;
  if (pulses < 255) ++pulses;
  pulse_second = next_second < 0 ? -1 : Later(next_second, seconds - 1);
  if (pulse_second >= 0) next_second = Later(pulse_second, 1);
  fix_age = fix_age > 255 - seconds ? 255 : (uint8_t)(fix_age + seconds);
  if (state == kArmed && pulse_second == 0 && fix_age <= FIX_SECONDS) {
    StartMinute(now);
  }
}

/* A sentence comes within the second it names, so the next pulse is the
 * second after it. */
static void TakeTime(const beacon_nmea_time* time) {
  ATOMIC_BLOCK(ATOMIC_RESTORESTATE) {
    next_second = Later(time->second, 1);
    if (time->fix == 1) fix_age = 0;
    if (time->fix == 0) fix_age = 255;
    if (!free_run && state == kWaiting && fix_age <= FIX_SECONDS) {
      Arm();
      state = kArmed;
    } else if (state == kArmed && fix_age > FIX_SECONDS) {
      state = kWaiting;
    }
  }
}

/* Collects the bytes of a sentence, '$' to its line end. */
static void ReadSentences(void) {
  static char line[BEACON_NMEA_LENGTH + 1];
  static uint8_t length;
  int16_t c;
  beacon_nmea_time time;
  while ((c = beacon_serial_read()) >= 0) {
    if (c == '$') length = 0;
    if (c == '\r' || c == '\n') {
      line[length] = '\0';
      if (length > 0 && beacon_nmea_read(line, &time)) TakeTime(&time);
      length = 0;
    } else if (length < BEACON_NMEA_LENGTH) {
      line[length++] = (char)c;
    }
  }
}

/* One line on TX for each change of state. */
static void Report(void) {
  static State said = (State)0xFF;
  static uint8_t minutes_said;
  const State now = state;
  if (now == said && minutes_started == minutes_said) return;
  said = now;
  minutes_said = minutes_started;
  if (now == kWaiting) {
    beacon_serial_say("waiting for the GPS: its pulse and a fix");
  } else if (now == kArmed) {
    beacon_serial_say("on GPS time: the minute starts at second 0");
  } else {
    beacon_serial_say(free_run ? "sending the minute, running free"
                               : "sending the minute");
  }
}

void beacon_poll(void) {
  ReadSentences();
  Report();
  if (!free_run && next_second >= 0 && fix_age <= FIX_SECONDS) {
    PORTB |= LED;
  } else {
    PORTB &= (uint8_t)~LED;
  }
  cli();
  if (!beacon_serial_waiting()) {
    sleep_enable();
    sei();
    sleep_cpu();
    sleep_disable();
  }
  sei();
}

void beacon_start(const beacon_config* beacon) {
  config = beacon;
  DDRB = (uint8_t)((DDRB | LED) & ~PULSE_PIN);
  PORTB &= (uint8_t)~PULSE_PIN;
  DDRD &= (uint8_t)~FREE_RUN_PIN;
  PORTD |= FREE_RUN_PIN;
  beacon_dds_start(config->control);
  beacon_serial_start();
  free_run = config->free_run || !(PIND & FREE_RUN_PIN);
  cli();
  /* Normal mode, 16 MHz / 64, capture on a rising edge after the noise
   * canceller's four cycles. */
  TCCR1A = 0;
  TCCR1B = _BV(ICNC1) | _BV(ICES1) | _BV(CS11) | _BV(CS10);
  TCNT1 = 0;
  TIFR1 = _BV(TOV1) | _BV(OCF1A) | _BV(OCF1B) | _BV(ICF1);
  TIMSK1 = _BV(TOIE1) | _BV(ICIE1);
  set_sleep_mode(SLEEP_MODE_IDLE);
  if (free_run) {
    Arm();
    StartMinute(Now() + NOMINAL / 10);
  }
  sei();
}
