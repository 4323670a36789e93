/* SPDX-License-Identifier: GPL-3.0-or-later */
/* JT4: a message of the JT family's 72-bit format (two calls and a
 * locator or report, their compound forms, or 13 characters of free
 * text), coded and interleaved as PI4 is, with the JT4 sync vector. */
#include <stddef.h>

#include "beacon_encoder.h"
#include "jt4_format.h"

/* The 206 sync bits, eight to a byte, the first in bit 7 of byte 0; the
 * last byte holds six. (WSJT-X's User Guide prints the vector one place
 * later, a 0 before the first bit and without the last one; jt4code
 * sends it as here.) */
static const uint8_t jt4_sync_vector[26] BEACON_FLASH = {
    0x18, 0xD9, 0x40, 0x60, 0x01, 0x6D, 0x7D, 0x12, 0x7C,
    0x51, 0xEC, 0x8D, 0x55, 0xF5, 0x6A, 0xE5, 0xBC, 0x36,
    0x3B, 0xB9, 0x1B, 0x23, 0xF3, 0x0C, 0x5B, 0xD4};

/* The characters of JT4_ALPHABET after the digits and letters. */
static const char jt4_punctuation[] BEACON_FLASH = " +-./?";

/* The words a standard message knows, each followed by a space; a word is
 * named by its place here (in flash, as a string literal would take
 * RAM on AVR). */
static const char jt4_keywords[] BEACON_FLASH = "CQ QRZ DE OOO RO RRR 73 ";
#define JT4_WORD_CQ 0
#define JT4_WORD_QRZ 3
#define JT4_WORD_DE 7
#define JT4_WORD_OOO 10
#define JT4_WORD_RO 14
#define JT4_WORD_RRR 17
#define JT4_WORD_73 21

uint8_t jt4_sync_bit(uint8_t k) {
  return (uint8_t)((uint8_t)BEACON_READ_FLASH(&jt4_sync_vector[k / 8]) >>
                       (7 - k % 8) &
                   1);
}

/* ---- Reading the message ---- */

static uint8_t jt4_is_digit(char c) { return c >= '0' && c <= '9'; }
static uint8_t jt4_is_letter(char c) { return c >= 'A' && c <= 'Z'; }

/* The code of a character in JT4_ALPHABET, or 255 when it is not there. */
static uint8_t jt4_character_code(char c) {
  uint8_t code;
  if (jt4_is_digit(c)) return (uint8_t)(c - '0');
  if (jt4_is_letter(c)) return (uint8_t)(c - 'A' + 10);
  for (code = 36; code < 42; ++code) {
    if (BEACON_READ_FLASH(&jt4_punctuation[code - 36]) == c) return code;
  }
  return 255;
}

int jt4_normalise_message(const char* message, char text[JT4_MESSAGE_LENGTH]) {
  uint8_t length = 0;
  uint8_t visible = 0;
  uint8_t k;
  for (; message != NULL && *message != '\0'; ++message) {
    char c = *message;
    if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
    if (jt4_character_code(c) == 255) return JT4_BAD_CHARACTER;
    if (c == ' ' && length > 0 && text[length - 1] == ' ') continue;
    if (c != ' ') visible = 1;
    if (length < JT4_MESSAGE_LENGTH) text[length++] = c;
  }
  if (!visible) return JT4_EMPTY;
  for (k = length; k < JT4_MESSAGE_LENGTH; ++k) text[k] = ' ';
  return length;
}

/* A word of the normalised text: where it starts and how long it is. */
typedef struct {
  uint8_t start;
  uint8_t length;
} jt4_word;

/* The `index`-th word (from 0) between single spaces; a word past the end
 * is empty, and so is the first word of a text that starts with a
 * space. */
static jt4_word jt4_find_word(const char text[JT4_MESSAGE_LENGTH],
                              uint8_t index) {
  jt4_word word;
  uint8_t k = 0;
  for (; index > 0 && k < JT4_MESSAGE_LENGTH; ++k) {
    if (text[k] == ' ') --index;
  }
  word.start = k;
  while (k < JT4_MESSAGE_LENGTH && text[k] != ' ') ++k;
  word.length = (uint8_t)(k - word.start);
  return word;
}

static uint8_t jt4_word_is(const char* text, jt4_word word, uint8_t keyword) {
  const char* known = &jt4_keywords[keyword];
  uint8_t k = 0;
  for (; k < word.length; ++k) {
    if (BEACON_READ_FLASH(&known[k]) != text[word.start + k]) return 0;
  }
  return BEACON_READ_FLASH(&known[k]) == ' ';
}

/* ---- The 28-bit call fields ---- */

/* Packs a call of up to six characters (a longer word is cut to six): as
 * it is when its third character is a digit, after a space when its
 * second is. Two prefixes whose calls would not fit are sent shorter:
 * 3DA0 (Eswatini) as 3D0, 3X and a letter (Guinea) as Q and the letter. */
static uint32_t jt4_pack_call(const char* word, uint8_t length) {
  char call[6];
  uint8_t k, offset;
  uint32_t value;
  if (length > 6) length = 6;
  if (length >= 4 && word[0] == '3' && word[1] == 'D' && word[2] == 'A' &&
      word[3] == '0') {
    call[0] = '3';
    call[1] = 'D';
    for (k = 3; k < length; ++k) call[k - 1] = word[k];
    length = (uint8_t)(length - 1);
    word = call;
  } else if (length >= 3 && word[0] == '3' && word[1] == 'X' &&
             jt4_is_letter(word[2])) {
    call[0] = 'Q';
    for (k = 2; k < length; ++k) call[k - 1] = word[k];
    length = (uint8_t)(length - 1);
    word = call;
  }
  if (length >= 3 && jt4_is_digit(word[2])) {
    offset = 0;
  } else if (length >= 2 && jt4_is_digit(word[1])) {
    if (length == 6) return JT4_CALL_INVALID;
    offset = 1;
  } else {
    return JT4_CALL_INVALID;
  }
  /* From the end, as word may be call itself. */
  for (k = 6; k-- > 0;) {
    call[k] = k >= offset && k - offset < length ? word[k - offset] : ' ';
  }
  if (!(jt4_is_digit(call[0]) || jt4_is_letter(call[0]) || call[0] == ' ') ||
      !(jt4_is_digit(call[1]) || jt4_is_letter(call[1]))) {
    return JT4_CALL_INVALID;
  }
  for (k = 3; k < 6; ++k) {
    if (!jt4_is_letter(call[k]) && call[k] != ' ') return JT4_CALL_INVALID;
  }
  value = jt4_character_code(call[0]);
  value = value * 36 + jt4_character_code(call[1]);
  value = value * 10 + jt4_character_code(call[2]);
  for (k = 3; k < 6; ++k) {
    value = value * 27 + (call[k] == ' ' ? 26 : (uint32_t)(call[k] - 'A'));
  }
  return value;
}

/* Up to `width` characters in base 37 (digits, letters, then space for
 * any other character), left-aligned and filled out with spaces;
 * JT4_CALL_INVALID for an empty or longer word. An affix that starts with
 * a space (or + - . / ?) overflows its block into the next one, and is
 * sent so. */
static uint32_t jt4_pack_affix(const char* word, uint8_t length,
                               uint8_t width) {
  uint32_t value = 0;
  uint8_t k;
  if (length == 0 || length > width) return JT4_CALL_INVALID;
  for (k = 0; k < width; ++k) {
    uint8_t code = k < length ? jt4_character_code(word[k]) : 36;
    value = value * 37 + (code > 36 ? 36 : code);
  }
  return value;
}

/* ---- The 16-bit locator field ---- */

static uint16_t jt4_locator_value(uint8_t longitude, uint8_t latitude) {
  return (uint16_t)((179 - longitude) * 180 + latitude);
}

/* Reports of -50 to +49 other than -01 to -30 are sent as the locators of
 * squares 0 to 9 of fields KA to KJ (R: LA to LJ), j = report + 50 read as
 * two digits: the longitude square, then the latitude square. */
static uint16_t jt4_extended_report(int8_t report, uint8_t acknowledged) {
  uint8_t j = (uint8_t)(report + 50);
  return jt4_locator_value((uint8_t)(100 + 10 * acknowledged + j / 10),
                           (uint8_t)(j % 10));
}

/* Reads `length` characters as a whole number with at most one sign in
 * front; 255 when they are not that or the number is above 99. */
static uint8_t jt4_read_number(const char* text, uint8_t length) {
  uint16_t value = 0;
  uint8_t k = 0;
  if (length > 0 && (text[0] == '+' || text[0] == '-')) k = 1;
  if (k == length) return 255;
  for (; k < length; ++k) {
    if (!jt4_is_digit(text[k])) return 255;
    value = (uint16_t)(value * 10 + (text[k] - '0'));
    if (value > 99) return 255;
  }
  return (uint8_t)value;
}

/* The third word: a locator (its first four characters count), a report,
 * RO, RRR or 73; nothing, or OOO, sends no locator. */
static uint16_t jt4_pack_field(const char* text, jt4_word word) {
  const char* w = text + word.start;
  uint8_t length = word.length;
  uint8_t acknowledged = 0;
  uint8_t value;
  if (length == 0 || jt4_word_is(text, word, JT4_WORD_OOO))
    return JT4_NO_LOCATOR;
  if (jt4_word_is(text, word, JT4_WORD_RO)) return JT4_RO;
  if (jt4_word_is(text, word, JT4_WORD_RRR)) return JT4_RRR;
  if (jt4_word_is(text, word, JT4_WORD_73)) return JT4_73;
  if (length >= 4 && w[0] >= 'A' && w[0] <= 'R' && w[1] >= 'A' && w[1] <= 'R' &&
      jt4_is_digit(w[2]) && jt4_is_digit(w[3])) {
    return jt4_locator_value((uint8_t)(10 * (w[0] - 'A') + (w[2] - '0')),
                             (uint8_t)(10 * (w[1] - 'A') + (w[3] - '0')));
  }
  if (w[0] == 'R') {
    acknowledged = 1;
    ++w;
    --length;
  }
  if (length > 0 && w[0] == '-') {
    /* -01 to -30 are read from the two characters after the sign, and
     * what follows them is dropped; the other reports are the whole
     * word. */
    value = jt4_read_number(w + 1, length > 3 ? 2 : (uint8_t)(length - 1));
    if (value >= 1 && value <= 30) {
      return (uint16_t)((acknowledged ? JT4_R_REPORT : JT4_REPORT) + value);
    }
    value = jt4_read_number(w, length);
    if (value == 255 || value > 50) return JT4_FIELD_INVALID;
    return jt4_extended_report((int8_t)-value, acknowledged);
  }
  value = jt4_read_number(w, length);
  if (value == 255 || value > 49) return JT4_FIELD_INVALID;
  return jt4_extended_report((int8_t)value, acknowledged);
}

/* A prefix or suffix of the short lists, number j, is sent in the
 * locator field as a locator of latitude 85 to 89 N: row j / 5, column
 * 175 + j % 5. Prefixes of the first call are j = 0 to 338, its suffixes
 * 400 to 411; those of the second call 450 more. */
static uint16_t jt4_affix_field(uint16_t j) {
  return (uint16_t)(180 * (j / 5) + 175 + j % 5);
}

/* The number of a prefix of the short list, or -1. */
static int16_t jt4_find_prefix(const char* word, uint8_t length) {
  int16_t j;
  uint8_t k;
  if (length == 0 || length > 4) return -1;
  for (j = 0; j < JT4_PREFIX_COUNT; ++j) {
    const char* entry = &jt4_prefixes[4 * j];
    for (k = 0; k < 4; ++k) {
      char c = k < length ? word[k] : ' ';
      if (BEACON_READ_FLASH(&entry[k]) != c) break;
    }
    if (k == 4) return j;
  }
  return -1;
}

/* The number of a one-character suffix of the short list, or -1. */
static int16_t jt4_find_suffix(const char* word, uint8_t length) {
  int16_t j;
  if (length != 1) return -1;
  for (j = 0; j < JT4_SUFFIX_COUNT; ++j) {
    if (BEACON_READ_FLASH(&jt4_suffixes[j]) == word[0]) return j;
  }
  return -1;
}

/* ---- The message types ---- */

typedef struct {
  uint32_t first;
  uint32_t second;
  uint16_t field;
} jt4_fields;

/* The position of the first '/' in a word, or its length. */
static uint8_t jt4_find_slash(const char* text, jt4_word word) {
  uint8_t k = 0;
  while (k < word.length && text[word.start + k] != '/') ++k;
  return k;
}

/* A compound call of the short lists: the base call into *call, the
 * prefix or suffix into *field (for the first or the second call).
 * Returns the message type, or 0 when it is no such call. */
static int jt4_pack_short_compound(const char* text, jt4_word word,
                                   uint8_t second, uint32_t* call,
                                   uint16_t* field) {
  const char* w = text + word.start;
  uint8_t slash = jt4_find_slash(text, word);
  uint8_t rest = (uint8_t)(word.length - slash - 1);
  int16_t j = jt4_find_prefix(w, slash);
  int type = JT4_PREFIX;
  if (j >= 0) {
    /* A base call of three characters or fewer takes no short prefix. */
    if (rest < 4) return 0;
    *call = jt4_pack_call(w + slash + 1, rest);
  } else {
    j = jt4_find_suffix(w + slash + 1, rest);
    if (j < 0) return 0;
    j = (int16_t)(j + 400);
    type = JT4_SUFFIX;
    *call = jt4_pack_call(w, slash);
  }
  if (*call == JT4_CALL_INVALID) return 0;
  *field = jt4_affix_field((uint16_t)(j + (second ? 450 : 0)));
  return type;
}

/* CQ, QRZ or DE and a compound call of any prefix or suffix. A suffix
 * when the part after the '/' has one or two characters, or three and
 * the part before it does not end in a digit, and that part has at least
 * three characters; else a prefix. The base call has at least three
 * characters. */
static int jt4_pack_long_compound(const char* text, jt4_word word, uint8_t kind,
                                  jt4_fields* fields) {
  const char* w = text + word.start;
  uint8_t slash = jt4_find_slash(text, word);
  uint8_t rest = (uint8_t)(word.length - slash - 1);
  uint32_t affix;
  if (slash >= 3 && (rest <= 2 || (rest == 3 && !jt4_is_digit(w[slash - 1])))) {
    affix = jt4_pack_affix(w + slash + 1, rest, 3);
    fields->second = jt4_pack_call(w, slash);
    if (affix == JT4_CALL_INVALID || fields->second == JT4_CALL_INVALID)
      return 0;
    fields->first = JT4_SUFFIX_CALLS + kind * JT4_SUFFIX_BLOCK + affix;
    return JT4_LONG_SUFFIX;
  }
  if (rest < 3) return 0;
  fields->second = jt4_pack_call(w + slash + 1, rest);
  if (fields->second == JT4_CALL_INVALID) return 0;
  affix = jt4_pack_affix(w, slash, 4);
  if (affix == JT4_CALL_INVALID) return 0;
  fields->first = JT4_PREFIX_CALLS + kind * JT4_PREFIX_BLOCK + affix;
  return JT4_LONG_PREFIX;
}

/* A two-character call and one character that is no listed suffix, as
 * K1/X: the character is dropped. */
static void jt4_drop_stray_suffix(const char* text, jt4_word* word) {
  if (word->length == 4 && text[word->start + 2] == '/' &&
      jt4_find_suffix(text + word->start + 3, 1) < 0) {
    word->length = 2;
  }
}

/* A prefix that is empty or longer than four characters, before a call of
 * four characters or more, is dropped: /K1ABC and W9XYZ/K1ABC send K1ABC. */
static void jt4_drop_long_prefix(const char* text, jt4_word* word) {
  uint8_t slash = jt4_find_slash(text, *word);
  if (slash < word->length && (slash == 0 || slash > 4) &&
      word->length - slash - 1 >= 4) {
    word->start = (uint8_t)(word->start + slash + 1);
    word->length = (uint8_t)(word->length - slash - 1);
  }
}

/* The first call's field: CQ, QRZ, DE or a call. */
static uint32_t jt4_pack_first(const char* text, jt4_word word) {
  if (jt4_word_is(text, word, JT4_WORD_CQ)) return JT4_CQ;
  if (jt4_word_is(text, word, JT4_WORD_QRZ)) return JT4_QRZ;
  if (jt4_word_is(text, word, JT4_WORD_DE)) return JT4_DE;
  return jt4_pack_call(text + word.start, word.length);
}

/* A standard message or one of its compound forms; 0 when the text is
 * none of them. The text is changed. */
static int jt4_pack_standard(char text[JT4_MESSAGE_LENGTH],
                             jt4_fields* fields) {
  jt4_word first, second;
  uint8_t kind = 3; /* CQ, QRZ, DE: 0, 1, 2; 3 for a call */
  int type = JT4_STANDARD;
  uint8_t first_slash, second_slash;
  uint16_t field = JT4_FIELD_INVALID;
  uint8_t digits = 0;
  uint8_t k;

  /* CQ and a number: one digit and a space, or three digits. The digits
   * and the character after them are taken out of the text, whatever
   * that character is. */
  if (text[0] == 'C' && text[1] == 'Q' && text[2] == ' ' &&
      jt4_is_digit(text[3])) {
    if (text[4] == ' ') digits = 1;
    if (jt4_is_digit(text[4]) && jt4_is_digit(text[5])) digits = 3;
  }
  if (digits > 0) {
    uint16_t number = 0;
    for (k = 3; k < 3 + digits; ++k) {
      number = (uint16_t)(number * 10 + (text[k] - '0'));
    }
    for (k = 3; k < JT4_MESSAGE_LENGTH; ++k) {
      text[k] =
          k + digits + 1 < JT4_MESSAGE_LENGTH ? text[k + digits + 1] : ' ';
    }
    fields->first = JT4_CQ_NUMBER + number;
  }
  first = jt4_find_word(text, 0);
  second = jt4_find_word(text, 1);
  jt4_drop_stray_suffix(text, &first);
  jt4_drop_long_prefix(text, &first);
  if (jt4_word_is(text, first, JT4_WORD_CQ)) kind = 0;
  if (jt4_word_is(text, first, JT4_WORD_QRZ)) kind = 1;
  if (jt4_word_is(text, first, JT4_WORD_DE)) kind = 2;
  if (digits == 0) fields->first = jt4_pack_first(text, first);

  if (second.length == 0) return 0;
  jt4_drop_stray_suffix(text, &second);
  jt4_drop_long_prefix(text, &second);
  /* A '/' at the end of a word makes no compound call. */
  first_slash = jt4_find_slash(text, first) + 1 < first.length;
  second_slash = jt4_find_slash(text, second) + 1 < second.length;

  if (first_slash && second_slash) return 0;
  if (first_slash) {
    type = jt4_pack_short_compound(text, first, 0, &fields->first, &field);
    if (type == 0) return 0;
  } else if (fields->first == JT4_CALL_INVALID) {
    return 0;
  }
  if (second_slash) {
    type = jt4_pack_short_compound(text, second, 1, &fields->second, &field);
    if (type == 0 && kind <= 2) {
      type = jt4_pack_long_compound(text, second, kind, fields);
    }
    if (type == 0) return 0;
  } else {
    fields->second = jt4_pack_call(text + second.start, second.length);
    if (fields->second == JT4_CALL_INVALID) return 0;
  }
  /* A short-list compound takes the locator field; a third word is
   * dropped. */
  if (type == JT4_PREFIX || type == JT4_SUFFIX) {
    fields->field = field;
    return type;
  }
  fields->field = jt4_pack_field(text, jt4_find_word(text, 2));
  if (fields->field == JT4_FIELD_INVALID) return 0;
  return type;
}

/* The first 13 characters in base 42 over the 71 bits: five in the first
 * call field, five in the second, three in the locator field; the value
 * of the last three needs 17 bits, so its top two go to the lowest bits
 * of the call fields. */
static void jt4_pack_text(const char* text, jt4_fields* fields) {
  uint32_t part[3] = {0, 0, 0};
  uint8_t k;
  for (k = 0; k < JT4_TEXT_LENGTH; ++k) {
    part[k / 5] = part[k / 5] * 42 + jt4_character_code(text[k]);
  }
  fields->first = 2 * part[0] + (part[2] >> 15 & 1);
  fields->second = 2 * part[1] + (part[2] >> 16 & 1);
  fields->field = (uint16_t)((part[2] & 32767) + JT4_TEXT_FLAG);
}

/* Writes `count` bits of `value`, the most significant first, from bit
 * `offset` of the source. */
static void jt4_put_bits(uint8_t* bits, uint8_t offset, uint32_t value,
                         uint8_t count) {
  while (count-- > 0) {
    uint8_t mask = (uint8_t)(0x80 >> (offset % 8));
    if (value >> count & 1) {
      bits[offset / 8] |= mask;
    } else {
      bits[offset / 8] &= (uint8_t)~mask;
    }
    ++offset;
  }
}

/* The normalised message as it is sent: CQ and two letters at the start
 * as the call E9 and the letters, CQ DX as the call CQ9DX (a receiver
 * shows them as typed). Sets the sync inversion. Returns the length of
 * the normalised message, JT4_EMPTY or JT4_BAD_CHARACTER. */
static int jt4_read_message(const char* message, char text[JT4_MESSAGE_LENGTH],
                            jt4_source* source) {
  uint8_t k;
  int length = jt4_normalise_message(message, text);
  if (length < 0) return length;
  source->inverted_sync = 0;
  for (k = 0; k < JT4_MESSAGE_LENGTH - 1 && text[k] != '-'; ++k) {
  }
  if (k >= 8 && k <= 20 && text[k + 1] >= '0' && text[k + 1] <= '3') {
    source->inverted_sync = 1;
  }
  if (text[0] == 'C' && text[1] == 'Q' && text[2] == ' ' &&
      jt4_is_letter(text[3]) && jt4_is_letter(text[4]) && text[5] == ' ') {
    if (text[3] == 'D' && text[4] == 'X') {
      text[2] = '9';
    } else {
      text[0] = 'E';
      text[1] = '9';
      for (k = 2; k < JT4_MESSAGE_LENGTH - 1; ++k) text[k] = text[k + 1];
      text[JT4_MESSAGE_LENGTH - 1] = ' ';
    }
  }
  return length;
}

int jt4_pack_message(const char* message, jt4_source* source) {
  char text[JT4_MESSAGE_LENGTH];
  jt4_fields fields;
  int type = jt4_read_message(message, text, source);
  if (type < 0) return type;
  type = jt4_pack_standard(text, &fields);
  if (type == 0) {
    /* Read again: the standard forms change the text. */
    jt4_read_message(message, text, source);
    jt4_pack_text(text, &fields);
    type = JT4_FREE_TEXT;
  }
  jt4_put_bits(source->bits, 0, fields.first, 28);
  jt4_put_bits(source->bits, 28, fields.second, 28);
  jt4_put_bits(source->bits, 56, fields.field, 16);
  return type;
}

void jt4_encode_source(const jt4_source* source,
                       uint8_t symbols[JT4_SYMBOL_COUNT]) {
  uint8_t k;
  beacon_convolutional_encode(source->bits, JT4_SOURCE_BIT_COUNT, symbols);
  beacon_interleave(symbols, JT4_SYMBOL_COUNT);
  for (k = 0; k < JT4_SYMBOL_COUNT; ++k) {
    symbols[k] =
        (uint8_t)(2 * symbols[k] + (jt4_sync_bit(k) ^ source->inverted_sync));
  }
}

/* Whether the text a receiver shows for the source bits differs from
 * the message as typed, trailing spaces aside. */
static uint8_t jt4_changed(const char* message, const jt4_source* source) {
  char shown[JT4_MESSAGE_LENGTH + 1];
  size_t typed = 0, k;
  jt4_unpack_message(source->bits, shown);
  while (message[typed] != '\0') ++typed;
  while (typed > 0 && message[typed - 1] == ' ') --typed;
  /* A longer message meets the NUL that ends the shown text. */
  for (k = 0; k < typed; ++k) {
    if (shown[k] != message[k]) return 1;
  }
  return shown[typed] != '\0';
}

int jt4_encode(const char* message, uint8_t symbols[JT4_SYMBOL_COUNT]) {
  jt4_source source;
  int type = jt4_pack_message(message, &source);
  if (type > 0) {
    jt4_encode_source(&source, symbols);
    if (jt4_changed(message, &source)) type |= JT4_CHANGED;
  }
  return type;
}

void jt4_pack_symbols(const uint8_t symbols[JT4_SYMBOL_COUNT],
                      uint8_t bytes[JT4_SYMBOL_BYTE_COUNT]) {
  beacon_pack_symbols(symbols, JT4_SYMBOL_COUNT, bytes);
}
