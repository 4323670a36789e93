// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVOR_CORE_FORMATS_H_
#define TALVOR_CORE_FORMATS_H_

#include <cstdint>
#include <string>

namespace talvor {

// Sign place (space or "-"), the digits, then one space: " 0 ".
std::string FormatDecimal(int64_t value);
// Significant base-2 digits only, "0" for zero.
std::string FormatBinary(int64_t value);
// Significant upper-case base-16 digits only, "0" for zero.
std::string FormatHex(int64_t value);
// One digit and one space.
std::string FormatDigitCell(int value);
// "0x" and exactly two upper-case hex digits, then a space if asked for.
std::string FormatHexCell(uint8_t value, bool trailing_space);

}  // namespace talvor

#endif  // TALVOR_CORE_FORMATS_H_
