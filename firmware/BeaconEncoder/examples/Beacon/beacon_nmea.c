/* SPDX-License-Identifier: GPL-3.0-or-later */
#include "beacon_nmea.h"

/* Turns one line into a second and a fix state, testing the sentence type first, then the
   checksum, the time's digits and, for RMC, the status letter. The first test that fails returns
   0. The result is stored before the status is tested, so *time counts only after a 1. */
static int8_t HexDigit(char c) {
  if (c >= '0' && c <= '9') return (int8_t)(c - '0');
  if (c >= 'A' && c <= 'F') return (int8_t)(c - 'A' + 10);
  return -1;
}

/* The exclusive-or of the characters between '$' and '*' must be the two
 * hexadecimal digits after '*'. */
static uint8_t ChecksumIsGood(const char* sentence) {
  uint8_t sum = 0;
  const char* p = sentence + 1;
  int8_t high, low;
  while (*p != '\0' && *p != '*') sum ^= (uint8_t)*p++;
  if (*p != '*') return 0;
  high = HexDigit(p[1]);
  /* The second digit is read only when the first is not the terminator, so a line cut off after
     '*' is not read past its end. */
  low = p[1] != '\0' ? HexDigit(p[2]) : -1;
  return high >= 0 && low >= 0 && p[3] == '\0' &&
         (uint8_t)(high << 4 | low) == sum;
}

/* The field after the n-th comma (n > 0), or 0 when there is none. */
static const char* Field(const char* sentence, uint8_t n) {
  /* An empty field is not a missing one: in "$GPRMC,,V" field 1 points at the second comma, and
     the caller's digit test refuses it. */
  while (n > 0 && *sentence != '\0' && *sentence != '*') {
    if (*sentence++ == ',') --n;
  }
  return n == 0 ? sentence : 0;
}

static uint8_t IsDigit(char c) { return c >= '0' && c <= '9'; }

/* "$GPRMC" or "$GNRMC" for name "RMC". */
static uint8_t IsSentence(const char* sentence, const char* name) {
  return sentence[0] == '$' && sentence[1] == 'G' &&
         (sentence[2] == 'P' || sentence[2] == 'N') &&
         sentence[3] == name[0] && sentence[4] == name[1] &&
         sentence[5] == name[2] && sentence[6] == ',';
}

uint8_t beacon_nmea_read(const char* sentence, beacon_nmea_time* time) {
  const uint8_t rmc = IsSentence(sentence, "RMC");
  const char* hhmmss;
  const char* status;
  uint8_t k, second;
  if (!rmc && !IsSentence(sentence, "ZDA")) return 0;
  if (!ChecksumIsGood(sentence)) return 0;
  hhmmss = Field(sentence, 1);
  if (hhmmss == 0) return 0;
  for (k = 0; k < 6; ++k) {
    /* A short time stops here at its first other character, the terminator included. */
    if (!IsDigit(hhmmss[k])) return 0;
  }
  second = (uint8_t)((hhmmss[4] - '0') * 10 + hhmmss[5] - '0');
  if (second > 60) return 0;
  time->second = (int8_t)(second == 60 ? 59 : second);
  time->fix = -1;
  if (rmc) {
    status = Field(sentence, 2);
    if (status == 0 || (*status != 'A' && *status != 'V')) return 0;
    time->fix = *status == 'A';
  }
  return 1;
}
