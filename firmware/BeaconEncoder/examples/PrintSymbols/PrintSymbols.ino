// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the 146 PI4 symbols of a message on Serial, in rows of 30 as
// talvor lists them, and the 37 packed bytes as in PI4SYMBS.INC.
#include <beacon_encoder.h>

const char kMessage[] = "PI4 TEST";

uint8_t symbols[PI4_SYMBOL_COUNT];
uint8_t bytes[PI4_SYMBOL_BYTE_COUNT];

void setup() {
  Serial.begin(9600);
  while (!Serial) {
  }
  pi4_encode(kMessage, symbols);
  Serial.print("Message '");
  Serial.print(kMessage);
  Serial.println("'");
  for (int k = 0; k < PI4_SYMBOL_COUNT; ++k) {
    Serial.print(symbols[k]);
    Serial.print(k % 30 == 29 ? "\n" : " ");
  }
  Serial.println();
  pi4_pack_symbols(symbols, bytes);
  for (int k = 0; k < PI4_SYMBOL_BYTE_COUNT; ++k) {
    Serial.print("0x");
    if (bytes[k] < 16) Serial.print('0');
    Serial.print(bytes[k], HEX);
    Serial.print(k % 8 == 7 ? "\n" : " ");
  }
  Serial.println();
}

void loop() {}
