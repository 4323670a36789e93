/* SPDX-License-Identifier: GPL-3.0-or-later */
/* Inside the library: the values of the JT4 source fields, which the
 * encoder writes and the unpacking reads. */
#ifndef JT4_FORMAT_H_
#define JT4_FORMAT_H_

#include <stdint.h>

#include "beacon_flash.h"

#define JT4_CALL_INVALID UINT32_C(0xFFFFFFFF)

/* A standard call is six characters, the third a digit: 37 values for the
 * first (digit, letter or space), 36 for the second, 10 for the digit, 27
 * for each of the last three (letter or space). The calls take the values
 * below 37 * 36 * 10 * 27^3; the other values above them (to 2^28) code
 * CQ, QRZ, DE and the compound forms. */
#define JT4_CALL_COUNT UINT32_C(262177560)
#define JT4_CQ (JT4_CALL_COUNT + 1)
#define JT4_QRZ (JT4_CALL_COUNT + 2)
/* CQ 000 to CQ 999: a frequency to answer on. */
#define JT4_CQ_NUMBER (JT4_CALL_COUNT + 3)
/* A prefix of up to four characters (base 37, left-aligned, space for a
 * missing character, the first not a space), after CQ, after QRZ and
 * after DE: three blocks of 36 * 37^3 + 1 values; then a suffix of up to
 * three characters the same way, three blocks of 36 * 37^2 + 1. */
#define JT4_PREFIX_CALLS (JT4_CQ_NUMBER + 1000)
#define JT4_PREFIX_BLOCK UINT32_C(1823509)
#define JT4_SUFFIX_CALLS (JT4_PREFIX_CALLS + 3 * JT4_PREFIX_BLOCK)
#define JT4_SUFFIX_BLOCK UINT32_C(49285)
#define JT4_DE (JT4_SUFFIX_CALLS + 3 * JT4_SUFFIX_BLOCK)

/* A locator is (179 - longitude) * 180 + latitude, in 2-degree and
 * 1-degree steps from 180 W and 90 S: below 180 * 180. */
#define JT4_LOCATOR_COUNT 32400
#define JT4_NO_LOCATOR (JT4_LOCATOR_COUNT + 1)
/* -01 to -30 and, then RO, RRR and 73. */
#define JT4_REPORT (JT4_LOCATOR_COUNT + 1)
#define JT4_R_REPORT (JT4_LOCATOR_COUNT + 31)
#define JT4_RO (JT4_LOCATOR_COUNT + 62)
#define JT4_RRR (JT4_LOCATOR_COUNT + 63)
#define JT4_73 (JT4_LOCATOR_COUNT + 64)
#define JT4_FIELD_INVALID 0xFFFF
/* The top bit of the field marks free text. */
#define JT4_TEXT_FLAG 32768u

/* The short lists: prefix j is jt4_prefixes[4 * j] to [4 * j + 3],
 * filled out with spaces; suffix j is jt4_suffixes[j]. */
#define JT4_PREFIX_COUNT 339
#define JT4_SUFFIX_COUNT 12
extern const char jt4_prefixes[4 * JT4_PREFIX_COUNT + 1] BEACON_FLASH;
extern const char jt4_suffixes[JT4_SUFFIX_COUNT + 1] BEACON_FLASH;

#endif /* JT4_FORMAT_H_ */
