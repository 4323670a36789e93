/* SPDX-License-Identifier: GPL-3.0-or-later */
/* Source bits back to the text a receiver shows, for PC tools and
 * receivers; a sketch that only sends never links this file. */
#include "beacon_encoder.h"
#include "jt4_format.h"

void pi4_unpack_message(uint64_t value, char text[PI4_MESSAGE_LENGTH + 1]) {
  static const char alphabet[] = PI4_SYMBOL_ALPHABET;
  int k;
  /* The packer's base-38 digits, the last character least significant. */
  for (k = PI4_MESSAGE_LENGTH - 1; k >= 0; --k) {
    text[k] = alphabet[value % 38];
    value /= 38;
  }
  text[PI4_MESSAGE_LENGTH] = '\0';
}

static const char jt4_alphabet[] = JT4_ALPHABET;

/* The text being written: its characters and how many there are. */
typedef struct {
  char* text;
  uint8_t length;
  uint8_t glued; /* the next word follows with no space */
} jt4_writer;

static void jt4_put(jt4_writer* out, char c) {
  if (out->length < JT4_MESSAGE_LENGTH) out->text[out->length++] = c;
}

static void jt4_put_text(jt4_writer* out, const char* text) {
  while (*text != '\0') jt4_put(out, *text++);
}

/* A space before every word but the first. */
static void jt4_start_word(jt4_writer* out) {
  if (out->length > 0 && !out->glued) jt4_put(out, ' ');
  out->glued = 0;
}

static void jt4_put_two_digits(jt4_writer* out, unsigned value) {
  jt4_put(out, (char)('0' + value / 10 % 10));
  jt4_put(out, (char)('0' + value % 10));
}

/* The characters of an entry of a short list, up to the first space, or
 * of a base-37 affix but its trailing spaces. */
static void jt4_put_prefix(jt4_writer* out, int16_t j) {
  uint8_t k;
  for (k = 0; k < 4; ++k) {
    char c = BEACON_READ_FLASH(&jt4_prefixes[4 * j + k]);
    if (c == ' ') break;
    jt4_put(out, c);
  }
}

static void jt4_put_affix(jt4_writer* out, uint32_t value, uint8_t width) {
  char affix[4];
  uint8_t k;
  for (k = width; k-- > 0;) {
    affix[k] = jt4_alphabet[value % 37];
    value /= 37;
  }
  while (width > 0 && affix[width - 1] == ' ') --width;
  for (k = 0; k < width; ++k) jt4_put(out, affix[k]);
}

/* A standard call; 3D0 is shown as 3DA0 and Q and a letter as 3X and the
 * letter, as they were typed. */
static void jt4_put_call(jt4_writer* out, uint32_t value) {
  char call[6];
  uint8_t k;
  call[5] = value % 27 == 26 ? ' ' : (char)('A' + value % 27);
  value /= 27;
  call[4] = value % 27 == 26 ? ' ' : (char)('A' + value % 27);
  value /= 27;
  call[3] = value % 27 == 26 ? ' ' : (char)('A' + value % 27);
  value /= 27;
  call[2] = (char)('0' + value % 10);
  value /= 10;
  call[1] = jt4_alphabet[value % 36];
  value /= 36;
  call[0] = jt4_alphabet[value % 37];
  k = call[0] == ' ' ? 1 : 0;
  if (call[0] == '3' && call[1] == 'D' && call[2] == '0') {
    jt4_put_text(out, "3DA");
    k = 2;
  } else if (call[0] == 'Q' && call[1] >= 'A') {
    jt4_put_text(out, "3X");
    k = 1;
  }
  for (; k < 6 && call[k] != ' '; ++k) jt4_put(out, call[k]);
}

/* A prefix or suffix from the locator field: j as jt4_affix_field
 * numbers them, or -1 when the field holds none. */
static int16_t jt4_affix_number(uint16_t field) {
  if (field >= JT4_LOCATOR_COUNT || field % 180 < 175) return -1;
  return (int16_t)(5 * (field / 180) + field % 180 - 175);
}

/* A call of the message with the short-list prefix or suffix that `j`
 * gives to call number `which` (0 or 1). */
static void jt4_put_compound(jt4_writer* out, uint32_t value, int16_t j,
                             uint8_t which, uint8_t is_first) {
  int16_t own = j - 450 * which;
  uint8_t has_affix = (own >= 0 && own < JT4_PREFIX_COUNT) ||
                      (own >= 400 && own < 400 + JT4_SUFFIX_COUNT);
  if (is_first && has_affix && value >= JT4_CQ_NUMBER &&
      value < JT4_PREFIX_CALLS) {
    /* As jt4code shows CQ and a number with a prefix or suffix: the
     * compound is cut to seven characters (spaces kept) and the next
     * word follows it with no space. */
    char compound[12];
    unsigned number = (unsigned)(value - JT4_CQ_NUMBER);
    jt4_writer cut = {0, 0, 0};
    uint8_t k;
    cut.text = compound;
    if (own < JT4_PREFIX_COUNT) {
      jt4_put_prefix(&cut, own);
      jt4_put_text(&cut, "/CQ ");
      jt4_put(&cut, (char)('0' + number / 100));
      jt4_put_two_digits(&cut, number);
    } else {
      jt4_put_text(&cut, "CQ/");
      jt4_put(&cut, BEACON_READ_FLASH(&jt4_suffixes[own - 400]));
    }
    while (cut.length < 7) jt4_put(&cut, ' ');
    for (k = 0; k < 7; ++k) jt4_put(out, compound[k]);
    out->glued = 1;
    return;
  }
  if (own >= 0 && own < JT4_PREFIX_COUNT) {
    jt4_put_prefix(out, own);
    jt4_put(out, '/');
  }
  if (is_first) {
    /* CQ, QRZ, DE and their forms. */
    if (value == JT4_CQ) {
      jt4_put_text(out, "CQ");
    } else if (value == JT4_QRZ) {
      jt4_put_text(out, "QRZ");
    } else if (value == JT4_DE) {
      jt4_put_text(out, "DE");
    } else if (value >= JT4_CQ_NUMBER && value < JT4_PREFIX_CALLS) {
      unsigned number = (unsigned)(value - JT4_CQ_NUMBER);
      jt4_put_text(out, "CQ ");
      /* One digit below 10, else three. */
      if (number >= 10) jt4_put(out, (char)('0' + number / 100));
      if (number >= 10) jt4_put_two_digits(out, number);
      if (number < 10) jt4_put(out, (char)('0' + number));
    } else if (value < JT4_CALL_COUNT) {
      jt4_put_call(out, value);
    } else if (value > JT4_DE) {
      /* As jt4code shows a value no message sends. */
      jt4_put_text(out, "......");
    }
  } else if (value < JT4_CALL_COUNT) {
    jt4_put_call(out, value);
  }
  if (own >= 400 && own < 400 + JT4_SUFFIX_COUNT) {
    jt4_put(out, '/');
    jt4_put(out, BEACON_READ_FLASH(&jt4_suffixes[own - 400]));
  }
}

/* The locator field; in a message of a short-list compound call the
 * locators of latitude 85 N and above are its prefix or suffix. */
static void jt4_put_field(jt4_writer* out, uint16_t field,
                          uint8_t short_compound) {
  if (field < JT4_LOCATOR_COUNT) {
    unsigned longitude = 179 - field / 180;
    unsigned latitude = field % 180;
    if (short_compound && latitude >= 175) return;
    jt4_start_word(out);
    if (longitude >= 100 && longitude < 120 && latitude < 10) {
      /* -50 to +49, as jt4_extended_report sends them. */
      int report = (int)((longitude - 100) % 10 * 10 + latitude) - 50;
      if (longitude >= 110) jt4_put(out, 'R');
      jt4_put(out, report < 0 ? '-' : '+');
      jt4_put_two_digits(out, (unsigned)(report < 0 ? -report : report));
      return;
    }
    jt4_put(out, (char)('A' + longitude / 10));
    jt4_put(out, (char)('A' + latitude / 10));
    jt4_put(out, (char)('0' + longitude % 10));
    jt4_put(out, (char)('0' + latitude % 10));
  } else if (field > JT4_REPORT && field <= JT4_REPORT + 30) {
    jt4_start_word(out);
    jt4_put(out, '-');
    jt4_put_two_digits(out, field - JT4_REPORT);
  } else if (field > JT4_R_REPORT && field <= JT4_R_REPORT + 30) {
    jt4_start_word(out);
    jt4_put_text(out, "R-");
    jt4_put_two_digits(out, field - JT4_R_REPORT);
  } else if (field == JT4_RO) {
    jt4_start_word(out);
    jt4_put_text(out, "RO");
  } else if (field == JT4_RRR) {
    jt4_start_word(out);
    jt4_put_text(out, "RRR");
  } else if (field == JT4_73) {
    jt4_start_word(out);
    jt4_put_text(out, "73");
  }
}

static uint32_t jt4_get_bits(const uint8_t* bits, uint8_t offset,
                             uint8_t count) {
  uint32_t value = 0;
  for (; count > 0; --count, ++offset) {
    value = value << 1 | (uint32_t)(bits[offset / 8] >> (7 - offset % 8) & 1);
  }
  return value;
}

void jt4_unpack_message(const uint8_t bits[JT4_SOURCE_BYTE_COUNT],
                        char text[JT4_MESSAGE_LENGTH + 1]) {
  uint32_t first = jt4_get_bits(bits, 0, 28);
  uint32_t second = jt4_get_bits(bits, 28, 28);
  uint16_t field = (uint16_t)jt4_get_bits(bits, 56, 16);
  jt4_writer out;
  out.text = text;
  out.length = 0;
  out.glued = 0;
  if (field & JT4_TEXT_FLAG) {
    /* Undoes jt4_pack_text: 5, 5 and 3 characters in base 42. */
    uint32_t part[3];
    uint8_t k;
    part[0] = first >> 1;
    part[1] = second >> 1;
    part[2] = (field & 32767u) | (first & 1) << 15 | (second & 1) << 16;
    for (k = JT4_TEXT_LENGTH; k-- > 0;) {
      text[k] = jt4_alphabet[part[k / 5] % 42];
      part[k / 5] /= 42;
    }
    out.length = JT4_TEXT_LENGTH;
  } else {
    int16_t j = jt4_affix_number(field);
    if (first >= JT4_PREFIX_CALLS && first < JT4_DE) {
      /* CQ, QRZ or DE and a call with any prefix or suffix. */
      static const char* const kinds[] = {"CQ", "QRZ", "DE"};
      uint8_t is_suffix = first >= JT4_SUFFIX_CALLS;
      uint32_t offset =
          first - (is_suffix ? JT4_SUFFIX_CALLS : JT4_PREFIX_CALLS);
      uint32_t block = is_suffix ? JT4_SUFFIX_BLOCK : JT4_PREFIX_BLOCK;
      jt4_put_text(&out, kinds[offset / block]);
      jt4_put(&out, ' ');
      if (!is_suffix) {
        jt4_put_affix(&out, offset % block, 4);
        jt4_put(&out, '/');
      }
      jt4_put_call(&out, second);
      if (is_suffix) {
        jt4_put(&out, '/');
        jt4_put_affix(&out, offset % block, 3);
      }
      jt4_put_field(&out, field, 0);
    } else {
      /* After DE the field's prefixes and suffixes of the first call are
       * locators. */
      uint8_t de = first == JT4_DE && j >= 0 && j < 450;
      if (de) j = -1;
      jt4_put_compound(&out, first, j, 0, 1);
      jt4_start_word(&out);
      jt4_put_compound(&out, second, j, 1, 0);
      jt4_put_field(&out, field, !de);
    }
  }
  while (out.length > 0 && text[out.length - 1] == ' ') --out.length;
  text[out.length] = '\0';
  /* E9 and two letters at the start is CQ and the letters (as the sender
   * sends CQ EU), whatever the type. */
  if (text[0] == 'E' && text[1] == '9' && text[2] >= 'A' && text[2] <= 'Z' &&
      text[3] >= 'A' && text[3] <= 'Z' && (text[4] == ' ' || text[4] == '\0') &&
      out.length < JT4_MESSAGE_LENGTH) {
    uint8_t k;
    for (k = out.length + 1; k-- > 2;) text[k + 1] = text[k];
    text[0] = 'C';
    text[1] = 'Q';
    text[2] = ' ';
  }
  /* As the sender sent CQ DX (see jt4_pack_message). */
  if (text[0] == 'C' && text[1] == 'Q' && text[2] == '9' && text[3] == 'D' &&
      text[4] == 'X' && (text[5] == ' ' || text[5] == '\0')) {
    text[2] = ' ';
  }
}
