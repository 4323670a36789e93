/* SPDX-License-Identifier: GPL-3.0-or-later */
/* What the beacon reads of a GPS receiver's NMEA 0183 sentences: the
 * second of the minute, and whether the receiver has a fix. Plain C, no
 * hardware. */
#ifndef BEACON_NMEA_H_
#define BEACON_NMEA_H_

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The longest sentence, '$' to the checksum's last digit (NMEA: 82 with
 * the line end). */
#define BEACON_NMEA_LENGTH 80

typedef struct {
  int8_t second; /* 0 to 59 (60, a leap second, counts as 59) */
  /* 1 for $GPRMC or $GNRMC with status A, 0 with status V; -1 for
   * $GPZDA or $GNZDA, which say nothing of the fix. */
  int8_t fix;
} beacon_nmea_time;

/* Reads one sentence without its line end, such as
 * "$GPRMC,123519.00,A,4807.038,N,01131.000,E,0.0,0.0,230394,,,A*6A":
 * 1 and *time for an RMC or ZDA sentence with a good checksum and a time,
 * 0 for any other line. */
uint8_t beacon_nmea_read(const char* sentence, beacon_nmea_time* time);

#ifdef __cplusplus
}
#endif

#endif /* BEACON_NMEA_H_ */
