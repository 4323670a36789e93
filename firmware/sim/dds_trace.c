/* SPDX-License-Identifier: GPL-3.0-or-later */
#include "firmware/sim/dds_trace.h"

/* Follows the levels of a DDS's four pins and turns its serial protocol into loads, which the rest
   of the code writes and reads back as lines of text. Bits gather on rising W_CLK edges, and a
   rising FQ_UD ends the group and decides what it was. The state in `dds` carries over between
   calls, so pin changes must arrive in the order they happen, DATA before the W_CLK edge that
   samples it. `load` is filled only when DDS_LOADED is returned. */
dds_event dds_serial_pin(dds_serial* dds, dds_pin pin, int level,
                         double seconds, dds_load* load) {
  const uint8_t high = level != 0;
  /* Indexed by `pin`, so this order must match the values of dds_pin. */
  uint8_t* pins[] = {&dds->w_clk, &dds->fq_ud, &dds->data, &dds->reset};
  const int rising = high && !*pins[pin];
  *pins[pin] = high;
  if (!rising) return DDS_NOTHING;
  switch (pin) {
    case DDS_W_CLK:
      if (dds->bits < DDS_LOAD_BITS) {
        dds->shift |= (uint64_t)dds->data << dds->bits;
      }
      /* Extra bits are counted but not stored; stopping at 255 keeps a long overrun from wrapping
         round to a valid count. */
      if (dds->bits < 255) ++dds->bits;
      return DDS_NOTHING;
    case DDS_FQ_UD: {
      const unsigned bits = dds->bits;
      const uint64_t shift = dds->shift;
      dds->bits = 0;
      dds->shift = 0;
      /* The first update after a reset with any bit clocked only enters serial mode; its bits are
         dropped. */
      if (!dds->serial && bits > 0) {
        dds->serial = 1;
        return DDS_SERIAL_MODE;
      }
      if (!dds->serial || bits != DDS_LOAD_BITS) {
        dds->bits_at_update = bits;
        return DDS_BAD_UPDATE;
      }
      load->seconds = seconds;
      /* The first bit clocked in is bit 0 of the word; the control byte follows the word's 32
         bits. */
      load->word = (uint32_t)shift;
      load->control = (uint8_t)(shift >> 32);
      return DDS_LOADED;
    }
    case DDS_RESET:
      dds->serial = 0;
      dds->bits = 0;
      dds->shift = 0;
      return DDS_WAS_RESET;
    case DDS_DATA:
      break;
  }
  return DDS_NOTHING;
}

int dds_trace_write(FILE* file, const dds_load* load) {
  return fprintf(file, "%.7f %08lX %02X\n", load->seconds,
                 (unsigned long)load->word, (unsigned)load->control);
}

static int IsBlank(char c) { return c == ' ' || c == '\t'; }

static const char* SkipBlanks(const char* p) {
  while (IsBlank(*p)) ++p;
  return p;
}

static int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

/* Exactly `digits` hexadecimal digits at *p, followed by a blank or the
 * line's end; moves *p past them. */
static int ReadHex(const char** p, int digits, uint32_t* value) {
  uint32_t v = 0;
  int k;
  /* A line that ends early stops here, as HexValue gives -1 for its '\0'. */
  for (k = 0; k < digits; ++k) {
    const int h = HexValue((*p)[k]);
    if (h < 0) return 0;
    v = v << 4 | (uint32_t)h;
  }
  *p += digits;
  if (**p != '\0' && !IsBlank(**p) && **p != '\r' && **p != '\n') return 0;
  *value = v;
  return 1;
}

/* [-]DIGITS[.DIGITS], by hand rather than strtod, which reads a decimal
 * comma in some locales. */
static int ReadSeconds(const char** p, double* seconds) {
  const char* q = *p;
  const int negative = *q == '-';
  double whole = 0, fraction = 0, scale = 1;
  int digits = 0;
  if (negative) ++q;
  for (; *q >= '0' && *q <= '9'; ++q, ++digits) whole = whole * 10 + (*q - '0');
  if (*q == '.') {
    for (++q; *q >= '0' && *q <= '9'; ++q, ++digits) {
      fraction = fraction * 10 + (*q - '0');
      scale *= 10;
    }
  }
  /* "-12.25" gives whole 12, fraction 25 and scale 100, so -12.25; ".5" passes, a lone "." does
     not. */
  if (digits == 0 || digits > 18 || !IsBlank(*q)) return 0;
  *seconds = (whole + fraction / scale) * (negative ? -1 : 1);
  *p = q;
  return 1;
}

/* Returns 1 for a load, 0 for a blank or comment line, -1 for a malformed one; `load` changes only
   on 1. */
int dds_trace_read_line(const char* line, dds_load* load) {
  const char* p = SkipBlanks(line);
  uint32_t word, control;
  double seconds;
  if (*p == '#' || *p == '\0' || *p == '\r' || *p == '\n') return 0;
  if (!ReadSeconds(&p, &seconds)) return -1;
  p = SkipBlanks(p);
  if (!ReadHex(&p, 8, &word)) return -1;
  p = SkipBlanks(p);
  if (!ReadHex(&p, 2, &control)) return -1;
  p = SkipBlanks(p);
  if (*p == '\r') ++p;
  if (*p == '\n') ++p;
  if (*p != '\0') return -1;
  load->seconds = seconds;
  load->word = word;
  load->control = (uint8_t)control;
  return 1;
}
