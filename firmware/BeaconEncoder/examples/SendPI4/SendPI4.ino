// SPDX-License-Identifier: GPL-3.0-or-later
// Sends a message as PI4 at 6 symbols per second: each symbol 0 to 3
// goes to set_tone(), which you fill in for your synthesizer (a DDS
// tuning word, an Si5351 frequency, a PLL register). Start the
// transmission on your beacon's schedule; this sketch sends it once a
// minute, without waiting for the minute's start.
#include <beacon_encoder.h>

const char kMessage[] = "PI4 TEST";
// 1/6 s per symbol: 146 symbols last 24.33 s.
const unsigned long kSymbolMicros = 166667UL;

uint8_t symbols[PI4_SYMBOL_COUNT];

// Sets the transmitter to the tone of `symbol` (0 to 3).
void set_tone(uint8_t symbol) {
  // For example: dds.setFrequency(kToneHz[symbol]);
  (void)symbol;
}

// Switches the carrier off between transmissions.
void carrier_off() {}

void setup() { pi4_encode(kMessage, symbols); }

void loop() {
  // Symbols are timed from the start, so that time spent in set_tone()
  // does not add up over the 146 symbols.
  unsigned long start = micros();
  for (int k = 0; k < PI4_SYMBOL_COUNT; ++k) {
    while (micros() - start < (unsigned long)k * kSymbolMicros) {
    }
    set_tone(symbols[k]);
  }
  while (micros() - start < PI4_SYMBOL_COUNT * kSymbolMicros) {
  }
  carrier_off();
  delay(60000UL - PI4_SYMBOL_COUNT * kSymbolMicros / 1000);
}
