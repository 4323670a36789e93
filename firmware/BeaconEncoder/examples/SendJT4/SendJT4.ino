// SPDX-License-Identifier: GPL-3.0-or-later
// Sends a message as JT4 at 11025/2520 = 4.375 symbols per second: each
// symbol 0 to 3 goes to set_tone(), which you fill in for your
// synthesizer and submode (a DDS tuning word, an Si5351 frequency, a PLL
// register). JT4 starts one second into a UTC minute; start the
// transmission on your beacon's clock, this sketch sends once a minute
// without waiting for the minute's start.
#include <beacon_encoder.h>

const char kMessage[] = "DE PI4ABC JO32";

uint8_t symbols[JT4_SYMBOL_COUNT];

// Sets the transmitter to the tone of `symbol` (0 to 3).
void set_tone(uint8_t symbol) {
  // For example: dds.setFrequency(kToneHz[symbol]);
  (void)symbol;
}

// Switches the carrier off between transmissions.
void carrier_off() {}

// Symbol k starts k * 2520/11025 s = k * 8/35 s after the first.
unsigned long symbol_start_micros(unsigned long k) {
  return k * 8000000UL / 35UL;
}

void setup() {
  // A negative type: the message is empty or has a character outside
  // JT4_ALPHABET; nothing is sent then.
  if (jt4_encode(kMessage, symbols) < 0) {
    while (true) {
    }
  }
}

void loop() {
  // Symbols are timed from the start, so that time spent in set_tone()
  // does not add up over the 206 symbols (47.1 s).
  unsigned long start = micros();
  for (int k = 0; k < JT4_SYMBOL_COUNT; ++k) {
    while (micros() - start < symbol_start_micros(k)) {
    }
    set_tone(symbols[k]);
  }
  while (micros() - start < symbol_start_micros(JT4_SYMBOL_COUNT)) {
  }
  carrier_off();
  delay(60000UL - symbol_start_micros(JT4_SYMBOL_COUNT) / 1000UL);
}
