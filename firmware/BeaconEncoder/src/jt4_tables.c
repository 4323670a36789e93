/* SPDX-License-Identifier: GPL-3.0-or-later */
/* The short lists of prefixes and suffixes that a JT4 message sends in
 * its locator field, in the order of their numbers. */
#include "jt4_format.h"

/* Four characters each, filled out with spaces. */
const char jt4_prefixes[4 * JT4_PREFIX_COUNT + 1] BEACON_FLASH =
    "1A  1S  3A  3B6 3B8 3B9 3C  3C0 3D2 3D2C3D2R3DA 3V  3W  3X  3Y  "
    "3YB 3YP 4J  4L  4S  4U1I4U1U4W  4X  5A  5B  5H  5N  5R  5T  5U  "
    "5V  5W  5X  5Z  6W  6Y  7O  7P  7Q  7X  8P  8Q  8R  9A  9G  9H  "
    "9J  9K  9L  9M2 9M6 9N  9Q  9U  9V  9X  9Y  A2  A3  A4  A5  A6  "
    "A7  A9  AP  BS7 BV  BV9 BY  C2  C3  C5  C6  C9  CE  CE0XCE0YCE0Z"
    "CE9 CM  CN  CP  CT  CT3 CU  CX  CY0 CY9 D2  D4  D6  DL  DU  E3  "
    "E4  EA  EA6 EA8 EA9 EI  EK  EL  EP  ER  ES  ET  EU  EX  EY  EZ  "
    "F   FG  FH  FJ  FK  FKC FM  FO  FOA FOC FOM FP  FR  FRG FRJ FRT "
    "FT5WFT5XFT5ZFW  FY  M   MD  MI  MJ  MM  MU  MW  H4  H40 HA  HB  "
    "HB0 HC  HC8 HH  HI  HK  HK0 HK0MHL  HM  HP  HR  HS  HV  HZ  I   "
    "IS  IS0 J2  J3  J5  J6  J7  J8  JA  JDM JDO JT  JW  JX  JY  K   "
    "KG4 KH0 KH1 KH2 KH3 KH4 KH5 KH5KKH6 KH7 KH8 KH9 KL  KP1 KP2 KP4 "
    "KP5 LA  LU  LX  LY  LZ  OA  OD  OE  OH  OH0 OJ0 OK  OM  ON  OX  "
    "OY  OZ  P2  P4  PA  PJ2 PJ7 PY  PY0FPT0SPY0TPZ  R1F R1M S0  S2  "
    "S5  S7  S9  SM  SP  ST  SU  SV  SVA SV5 SV9 T2  T30 T31 T32 T33 "
    "T5  T7  T8  T9  TA  TF  TG  TI  TI9 TJ  TK  TL  TN  TR  TT  TU  "
    "TY  TZ  UA  UA2 UA9 UK  UN  UR  V2  V3  V4  V5  V6  V7  V8  VE  "
    "VK  VK0HVK0MVK9CVK9LVK9MVK9NVK9WVK9XVP2EVP2MVP2VVP5 VP6 VP6DVP8 "
    "VP8GVP8HVP8OVP8SVP9 VQ9 VR  VU  VU4 VU7 XE  XF4 XT  XU  XW  XX9 "
    "XZ  YA  YB  YI  YJ  YK  YL  YN  YO  YS  YU  YV  YV0 Z2  Z3  ZA  "
    "ZB  ZC4 ZD7 ZD8 ZD9 ZF  ZK1NZK1SZK2 ZK3 ZL  ZL7 ZL8 ZL9 ZP  ZS  "
    "ZS8 KC4 E5  ";

/* One character per entry, with no padding, so the index alone is the suffix number: P is 0, digit
   d is d + 1 (7 is 8) and A is 11. Inserting or reordering characters would renumber the suffixes
   after them and change what a message means. The extra element holds the terminating null, which
   is not an entry, so a search must stop at JT4_SUFFIX_COUNT. Change the count together with the
   string: C accepts a shorter string and fills up with zeros, and accepts one character more by
   dropping the null. */
const char jt4_suffixes[JT4_SUFFIX_COUNT + 1] BEACON_FLASH = "P0123456789A";
