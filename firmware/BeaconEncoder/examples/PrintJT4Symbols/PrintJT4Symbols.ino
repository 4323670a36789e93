// SPDX-License-Identifier: GPL-3.0-or-later
// Prints what a JT4 message is sent as on Serial: its type, the text a
// receiver will show, the 206 symbols in rows of 30 as talvor lists them,
// and the 52 packed bytes as in JT4SYMBS.INC.
#include <beacon_encoder.h>

const char kMessage[] = "DE PI4ABC JO32";

uint8_t symbols[JT4_SYMBOL_COUNT];
uint8_t bytes[JT4_SYMBOL_BYTE_COUNT];

void setup() {
  Serial.begin(9600);
  while (!Serial) {
  }
  jt4_source source;
  int type = jt4_pack_message(kMessage, &source);
  Serial.print("Message '");
  Serial.print(kMessage);
  Serial.print("', type ");
  Serial.println(type);
  if (type < 0) return;  // empty, or a character outside JT4_ALPHABET
  char decoded[JT4_MESSAGE_LENGTH + 1];
  jt4_unpack_message(source.bits, decoded);
  Serial.print("Received as '");
  Serial.print(decoded);
  Serial.println("'");
  jt4_encode_source(&source, symbols);
  for (int k = 0; k < JT4_SYMBOL_COUNT; ++k) {
    Serial.print(symbols[k]);
    Serial.print(k % 30 == 29 ? "\n" : " ");
  }
  Serial.println();
  jt4_pack_symbols(symbols, bytes);
  for (int k = 0; k < JT4_SYMBOL_BYTE_COUNT; ++k) {
    Serial.print("0x");
    if (bytes[k] < 16) Serial.print('0');
    Serial.print(bytes[k], HEX);
    Serial.print(k % 8 == 7 ? "\n" : " ");
  }
  Serial.println();
}

void loop() {}
