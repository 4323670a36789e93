/* SPDX-License-Identifier: GPL-3.0-or-later */
#include "beacon_minute.h"

#ifdef __AVR__
#include <avr/pgmspace.h>
#else
#define PROGMEM
#define pgm_read_byte(address) (*(const uint8_t*)(address))
#endif

#define PI4_SYMBOLS 146
#define JT4_SYMBOLS 206
/* 12 WPM by PARIS timing: 1.2 s / 12 = 0.1 s a unit. */
#define CW_UNIT_COUNTS (BEACON_COUNTS_PER_SECOND / 10)
#define PAUSE_AFTER_CW_COUNTS (BEACON_COUNTS_PER_SECOND / 2)
#define CARRIER_END_COUNTS (59UL * BEACON_COUNTS_PER_SECOND + \
                            BEACON_COUNTS_PER_SECOND / 2)

/* ITU-R M.1677-1, letters A to Z. */
static const char kLetters[26][5] PROGMEM = {
    ".-",   "-...", "-.-.", "-..",  ".",    "..-.", "--.",  "....", "..",
    ".---", "-.-",  ".-..", "--",   "-.",   "---",  ".--.", "--.-", ".-.",
    "...",  "-",    "..-",  "...-", ".--",  "-..-", "-.--", "--.."};

static const char kMarks[][8] PROGMEM = {
    "..-.-.-", ",--..--", "?..--..", "/-..-.", "--....-", "=-...-"};

/* The elements of a code such as ".-", as beacon_morse_code gives them. */
static uint8_t FromText(const char* text) {
  uint8_t code = 0, length = 0;
  char c;
  while (length < 7 && (c = (char)pgm_read_byte(text + length)) != '\0') {
    if (c == '-') code |= (uint8_t)(1u << length);
    ++length;
  }
  return (uint8_t)(code | 1u << length);
}

uint8_t beacon_morse_code(char c) {
  uint8_t k, digit;
  if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') return FromText(kLetters[c - 'A']);
  if (c >= '0' && c <= '9') {
    /* 1 to 5: that many dots, then dashes; 6 to 9 and 0 (as 10): k - 5
     * dashes, then dots. */
    digit = (uint8_t)(c - '0');
    k = digit == 0 ? 10 : digit;
    return (uint8_t)((k <= 5 ? 0x1Fu << k & 0x1Fu : 0x1Fu >> (10 - k)) |
                     0x20u);
  }
  for (k = 0; k < sizeof kMarks / sizeof kMarks[0]; ++k) {
    if ((char)pgm_read_byte(kMarks[k]) == c) return FromText(kMarks[k] + 1);
  }
  return 0;
}

static uint32_t SymbolAt(const beacon_minute* minute, uint16_t k) {
  if (!minute->jt4) {
    return ((uint32_t)k * BEACON_COUNTS_PER_SECOND + 3) / 6;
  }
  /* 2520/11025 s = 8/35 s. */
  return BEACON_COUNTS_PER_SECOND +
         ((uint32_t)k * 8 * BEACON_COUNTS_PER_SECOND + 17) / 35;
}

/* Finds the next element of the CW text: its units in minute->element
 * (0 when the text is done) and the key-up units before it in
 * minute->gap: 1 inside a character, 3 between characters, 7 between
 * words. A character without a code is left out. */
static void NextElement(beacon_minute* minute) {
  uint8_t gap = 1;
  while (minute->code <= 1) {
    const char c = *minute->cw;
    if (c == '\0') {
      minute->element = 0;
      return;
    }
    ++minute->cw;
    if (c == ' ') {
      gap = 7;
      continue;
    }
    minute->code = beacon_morse_code(c);
    if (gap < 3) gap = 3;
  }
  minute->element = (minute->code & 1) ? 3 : 1;
  minute->code >>= 1;
  minute->gap = gap;
}

void beacon_minute_start(beacon_minute* minute, const uint8_t* symbols,
                         uint8_t jt4, const char* cw) {
  minute->symbols = symbols;
  minute->jt4 = jt4;
  minute->cw = cw;
  minute->part = BEACON_PART_DATA;
  minute->symbol = 0;
  minute->code = 0;
}

/* The data symbols, then the DDS off at their end; the CW starts at the
 * next whole second. */
static void DataEvent(beacon_minute* minute, beacon_event* event) {
  const uint8_t count = minute->jt4 ? JT4_SYMBOLS : PI4_SYMBOLS;
  event->at = SymbolAt(minute, minute->symbol);
  if (minute->symbol < count) {
    event->tone = minute->symbols[minute->symbol++];
    return;
  }
  event->tone = BEACON_OFF;
  minute->cw_start = (event->at + BEACON_COUNTS_PER_SECOND - 1) /
                     BEACON_COUNTS_PER_SECOND * BEACON_COUNTS_PER_SECOND;
  minute->unit = 0;
  minute->key_down = 1;
  NextElement(minute);
  /* With nothing to key, the carrier follows the pause after the CW. */
  minute->part = minute->element != 0 ? BEACON_PART_CW : BEACON_PART_CARRIER;
}

/* Key down at an element's start; at its end key up when another
 * element follows, else the DDS off for the pause before the carrier. */
static void CwEvent(beacon_minute* minute, beacon_event* event) {
  event->at = minute->cw_start + minute->unit * CW_UNIT_COUNTS;
  if (minute->key_down) {
    event->tone = BEACON_KEY_DOWN_TONE;
    minute->unit = (uint16_t)(minute->unit + minute->element);
    minute->key_down = 0;
    NextElement(minute);
    return;
  }
  if (minute->element == 0) {
    event->tone = BEACON_OFF;
    minute->part = BEACON_PART_CARRIER;
    return;
  }
  event->tone = BEACON_KEY_UP_TONE;
  minute->unit = (uint16_t)(minute->unit + minute->gap);
  minute->key_down = 1;
}

uint8_t beacon_minute_next(beacon_minute* minute, beacon_event* event) {
  switch (minute->part) {
    case BEACON_PART_DATA:
      DataEvent(minute, event);
      break;
    case BEACON_PART_CW:
      CwEvent(minute, event);
      break;
    case BEACON_PART_CARRIER:
      event->at = minute->cw_start + minute->unit * CW_UNIT_COUNTS +
                  PAUSE_AFTER_CW_COUNTS;
      event->tone = BEACON_REFERENCE_TONE;
      minute->part = BEACON_PART_END;
      break;
    case BEACON_PART_END:
      event->at = CARRIER_END_COUNTS;
      event->tone = BEACON_OFF;
      minute->part = BEACON_PART_DONE;
      return 1;
    case BEACON_PART_DONE:
      return 0;
  }
  /* What would come after the carrier's end is cut there. */
  if (event->at >= CARRIER_END_COUNTS) {
    event->at = CARRIER_END_COUNTS;
    event->tone = BEACON_OFF;
    minute->part = BEACON_PART_DONE;
  }
  return 1;
}
