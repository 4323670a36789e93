// SPDX-License-Identifier: GPL-3.0-or-later
// A complete PI4 beacon (or JT4, with BEACON_JT4) on an ATmega328P (Uno,
// Nano) with an AD9850 or AD9851 DDS module and a GPS receiver. Each
// minute, started by the GPS on second 0:
//   PI4 from second 0, 146 symbols at 6 a second (24 1/3 s); JT4 from
//   second 1, 206 symbols at 11025/2520 a second (about 47.1 s);
//   the CW identification from the next whole second, FSK at 12 WPM
//   between the key-up and key-down tones;
//   0.5 s later the carrier on the reference tone, to second 59.5;
//   the DDS off for the last half second.
// The wiring is in beacon.h and beacon_dds.h, and in the library's
// README ("Build a beacon"). What the beacon does is said in lines of
// text on the serial port (9600 baud).
//
// Check it before it is built: `./dev simulate` in the project's source
// runs this sketch on a simulated ATmega328P with a simulated GPS and
// decodes the minute its DDS would send.
#include <avr/pgmspace.h>
#include <beacon_encoder.h>
#include <string.h>

#include "beacon.h"
#include "beacon_dds.h"
#include "beacon_serial.h"

// ---- What you edit: the mode, the message, the CW and the tone words ----

// JT4 instead of PI4:
// #define BEACON_JT4

// What the beacon sends: PI4 eight characters of 0-9, A-Z, space and /;
// JT4 a standard message (calls and a locator) or 13 characters of text.
#ifndef BEACON_MESSAGE
#ifdef BEACON_JT4
#define BEACON_MESSAGE "CQ PI4ABC JO22"
#else
#define BEACON_MESSAGE "PI4ABC"
#endif
#endif

// The CW identification: the callsign and the locator. After JT4 only
// 10.5 s are left before 59.5 s, the carrier included: the callsign
// alone ("PI4ABC" takes 6.5 s at 12 WPM); what does not fit is cut.
#ifndef BEACON_CW
#ifdef BEACON_JT4
#define BEACON_CW "PI4ABC"
#else
#define BEACON_CW "PI4ABC JO22"
#endif
#endif

// The eight tuning words, never typed by hand: corvane makes them from
// the beacon's frequency plan (the DDS's reference, the multiplication
// after it, the tones), as a C header saved beside this sketch:
//   corvane --print --format c --mode PI4 --fout 28.2225 --mult 1 --fref 125 --output dds_tuning_words.h
//   corvane --print --format c --mode A --fout 28.2225 --mult 1 --fref 125 --output dds_tuning_words_jt4.h
// An AD9851 on a 30 MHz crystal: plan with --fref 180 and define
// BEACON_AD9851, which sets its 6x reference multiplier.
// #define BEACON_AD9851

// No GPS: start at once and keep time on the crystal alone (or hold pin 3
// to ground at start-up).
// #define BEACON_FREE_RUN

// ---- The rest follows from the above ----

#define DDS_STORAGE PROGMEM
#ifndef BEACON_TUNING_WORDS
#ifdef BEACON_JT4
#define BEACON_TUNING_WORDS "dds_tuning_words_jt4.h"
#else
#define BEACON_TUNING_WORDS "dds_tuning_words.h"
#endif
#endif
#include BEACON_TUNING_WORDS

#ifdef BEACON_JT4
uint8_t symbols[JT4_SYMBOL_COUNT];
#else
uint8_t symbols[PI4_SYMBOL_COUNT];
#endif
const char kCw[] = BEACON_CW;
beacon_config config;

// Encodes the message; says on TX what is sent, and how it was changed
// to fit the mode. Returns false when it cannot be sent.
bool EncodeMessage() {
  const char kMessage[] = BEACON_MESSAGE;
#ifdef BEACON_JT4
  const int type = jt4_encode(kMessage, symbols);
  if (type < 0) {
    beacon_serial_say(type == JT4_EMPTY
                          ? "the message is empty: nothing to send"
                          : "the message has a character JT4 cannot send");
    return false;
  }
  beacon_serial_write("JT4 '");
  beacon_serial_write(kMessage);
  beacon_serial_say((type & JT4_CHANGED) ? "', changed to fit JT4"
                                         : "', as typed");
#else
  const int changes = pi4_encode(kMessage, symbols);
  char text[PI4_MESSAGE_LENGTH + 1];
  pi4_normalise_message(kMessage, text);
  for (int k = 0; k < PI4_MESSAGE_LENGTH; ++k) {
    if (strchr(PI4_SYMBOL_ALPHABET, text[k]) == nullptr) text[k] = ' ';
  }
  text[PI4_MESSAGE_LENGTH] = '\0';
  beacon_serial_write("PI4 '");
  beacon_serial_write(text);
  beacon_serial_say(changes != 0 ? "', changed to fit PI4" : "'");
#endif
  beacon_serial_write("CW '");
  beacon_serial_write(kCw);
  beacon_serial_say("'");
  return true;
}

void setup() {
  config.symbols = symbols;
#ifdef BEACON_JT4
  config.jt4 = 1;
#endif
  config.cw = kCw;
  config.words = dds_tuning_words;
#ifdef BEACON_AD9851
  config.control = BEACON_DDS_MULTIPLIER;
#endif
#ifdef BEACON_FREE_RUN
  config.free_run = 1;
#endif
  beacon_serial_start();
  if (!EncodeMessage()) {
    beacon_dds_start(config.control);  // off, and stays off
    while (true) {
    }
  }
  beacon_start(&config);
}

void loop() { beacon_poll(); }
