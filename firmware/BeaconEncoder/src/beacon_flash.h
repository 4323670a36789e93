/* SPDX-License-Identifier: GPL-3.0-or-later */
/* Inside the library: on AVR the constant tables stay in flash and are
 * read byte by byte; elsewhere flash is ordinary memory. */
#ifndef BEACON_FLASH_H_
#define BEACON_FLASH_H_

#if defined(__AVR__)
#include <avr/pgmspace.h>
#define BEACON_FLASH PROGMEM
#define BEACON_READ_FLASH(address) ((char)pgm_read_byte(address))
#else
#define BEACON_FLASH
#define BEACON_READ_FLASH(address) (*(address))
#endif

#endif /* BEACON_FLASH_H_ */
