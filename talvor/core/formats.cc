// SPDX-License-Identifier: GPL-3.0-or-later
#include "talvor/core/formats.h"

namespace talvor {
namespace {

// The digits are written from the end of the buffer towards its start; 64 places are enough for a
// 64-bit value in base 2. The loop runs at least once, so 0 gives "0".
std::string Digits(uint64_t magnitude, unsigned base) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  char buffer[64];
  int start = sizeof buffer;
  do {
    buffer[--start] = kDigits[magnitude % base];
    magnitude /= base;
  } while (magnitude != 0);
  return std::string(buffer + start, sizeof buffer - start);
}

}  // namespace

std::string FormatDecimal(int64_t value) {
  // Negating in unsigned arithmetic keeps the most negative value exact.
  uint64_t magnitude = static_cast<uint64_t>(value);
  if (value < 0) magnitude = 0 - magnitude;
  // A space stands in for the plus sign: 5 gives " 5 " and -5 gives "-5 ".
  std::string text(1, value < 0 ? '-' : ' ');
  text += Digits(magnitude, 10);
  text.push_back(' ');
  return text;
}

// A negative value shows its two's complement bits: -1 gives 64 ones.
std::string FormatBinary(int64_t value) {
  return Digits(static_cast<uint64_t>(value), 2);
}

std::string FormatHex(int64_t value) {
  return Digits(static_cast<uint64_t>(value), 16);
}

// `value` must be 0 to 9, since it is added to the character '0'.
std::string FormatDigitCell(int value) {
  return {static_cast<char>('0' + value), ' '};
}

std::string FormatHexCell(uint8_t value, bool trailing_space) {
  std::string digits = FormatHex(value);
  if (value < 16) digits.insert(digits.begin(), '0');
  return "0x" + digits + (trailing_space ? " " : "");
}

}  // namespace talvor
