/* SPDX-License-Identifier: GPL-3.0-or-later */
/* An AD9850 or AD9851 DDS module in serial mode, on four pins of port B:
 *
 *   Arduino pin  9 (PB1)  W_CLK
 *   Arduino pin 10 (PB2)  FQ_UD
 *   Arduino pin 11 (PB3)  DATA (the module's D7)
 *   Arduino pin 12 (PB4)  RESET
 *
 * A load is 40 bits on DATA, each taken on a rising edge of W_CLK: the
 * 32-bit tuning word least significant bit first, then the control byte.
 * The DDS keeps sending the old word until a rising edge of FQ_UD moves
 * the new bits in, so a word is shifted in ahead of time and sent by
 * the FQ_UD edge alone, exactly when it is due. */
#ifndef BEACON_DDS_H_
#define BEACON_DDS_H_

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The control byte: bit 0 is the AD9851's 6x reference multiplier (to
 * be 0 on an AD9850), bit 2 powers the DDS down. */
#define BEACON_DDS_MULTIPLIER 0x01u
#define BEACON_DDS_POWER_DOWN 0x04u

/* Makes the pins outputs, resets the DDS and puts it in serial mode (the
 * modules wire D0 and D1 high and D2 low for it), then powers it down:
 * 76 us at 16 MHz. */
void beacon_dds_start(uint8_t control);

/* Shifts a load into the DDS without sending it, so that the update
 * itself can come exactly on time. */
void beacon_dds_shift(uint32_t word, uint8_t control);

/* Sends what was shifted in: the rising edge of FQ_UD. */
void beacon_dds_update(void);

#ifdef __cplusplus
}
#endif

#endif /* BEACON_DDS_H_ */
