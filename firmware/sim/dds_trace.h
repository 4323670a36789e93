/* SPDX-License-Identifier: GPL-3.0-or-later */
/* What a simulated beacon's DDS is told, and the trace file that keeps it.
 *
 * An AD9850 or AD9851 starts (and leaves a reset) in parallel mode. A
 * rising edge of W_CLK there writes a byte from D0 to D7; the modules wire
 * D0 and D1 high and D2 low, which is the pattern that asks for serial
 * mode, so W_CLK and then FQ_UD put it in serial mode. In serial mode it
 * takes 40 bits on DATA (D7), one on each rising edge of W_CLK: the
 * 32-bit tuning word least significant bit first, then the control byte
 * the same way. A rising edge of FQ_UD loads them into the DDS: that
 * instant is the load's time. RESET clears the DDS, the bits shifted in so
 * far and the serial mode.
 *
 * A simulator (simavr for the AVR beacon, gpsim for the PIC one) hands
 * each pin change to dds_serial_pin, which says when a load happened; the
 * loads go to a trace file, one line each:
 *
 *   SECONDS WORD CONTROL
 *
 * SECONDS the time of the FQ_UD edge from the first GPS pulse (negative
 * before it), with seven decimals; WORD the tuning word as 8 hexadecimal
 * digits, CONTROL the control byte as 2. A line that starts with '#' is a
 * comment. A DDS switched off is a load with DDS_POWER_DOWN set. The lines
 * are in time order. `beaconbench sound --dds-trace` turns such a file
 * into the sound a receiver hears. */
#ifndef FIRMWARE_SIM_DDS_TRACE_H_
#define FIRMWARE_SIM_DDS_TRACE_H_

#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Bits of the control byte. Bit 0 is the AD9851's 6x reference
 * multiplier (a factory test bit, to be 0, on the AD9850); bit 2 powers
 * the DDS down; bits 3 to 7 are the phase in steps of 11.25 degrees. */
#define DDS_REF_MULTIPLIER 0x01u
#define DDS_POWER_DOWN 0x04u

/* The bits a load takes. */
#define DDS_LOAD_BITS 40

typedef struct {
  double seconds;
  uint32_t word;
  uint8_t control;
} dds_load;

typedef enum { DDS_W_CLK, DDS_FQ_UD, DDS_DATA, DDS_RESET } dds_pin;

/* What a pin change did. */
typedef enum {
  DDS_NOTHING,
  /* FQ_UD after exactly 40 bits: *load is set. */
  DDS_LOADED,
  /* FQ_UD in parallel mode after a W_CLK edge: serial mode from now. */
  DDS_SERIAL_MODE,
  /* FQ_UD in serial mode after 0 to 39 bits or more than 40, or in
   * parallel mode after no W_CLK edge: no load a sketch meant;
   * dds_serial.bits_at_update says how many bits came. */
  DDS_BAD_UPDATE,
  /* RESET went high: the DDS's registers are cleared. */
  DDS_WAS_RESET
} dds_event;

/* The decoder's state; set every member to 0 to begin (pins low,
 * parallel mode). */
typedef struct {
  uint8_t w_clk, fq_ud, data, reset;
  uint8_t serial;
  /* The bits shifted in (in parallel mode: the bytes written) since the
   * last FQ_UD or RESET edge, the first in bit 0; beyond 40 only
   * counted. */
  uint64_t shift;
  unsigned bits;
  /* How many bits the last DDS_BAD_UPDATE came after. */
  unsigned bits_at_update;
} dds_serial;

/* One pin changed to `level` (0 or 1) at `seconds`; a repeated level is
 * no change. */
dds_event dds_serial_pin(dds_serial* dds, dds_pin pin, int level,
                         double seconds, dds_load* load);

/* Writes a load's line; returns what fprintf returns. */
int dds_trace_write(FILE* file, const dds_load* load);

/* Reads one line (without or with its line end): 1 and *load for a load,
 * 0 for a comment or an empty line, -1 for anything else. */
int dds_trace_read_line(const char* line, dds_load* load);

#ifdef __cplusplus
}
#endif

#endif /* FIRMWARE_SIM_DDS_TRACE_H_ */
