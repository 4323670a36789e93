// SPDX-License-Identifier: GPL-3.0-or-later
// The worked example "PI4 TEST": the lines of the report that carry the
// message, and the include file it must give, byte for byte; and the
// lines of other messages that the program tests of every platform check;
// talvor's tests and the package check share them.
#ifndef SHARED_EXAMPLES_TALVOR_PI4_TEST_H_
#define SHARED_EXAMPLES_TALVOR_PI4_TEST_H_

#include <string>

#include "firmware/tests/pi4_worked_example.h"

namespace talvor {

inline constexpr char kPi4TestMessageLines[] =
    " 2914980037877 \r\n"
    "Packed message    'PI4 TEST'\r\n"
    "101010011010110010010110011000010011110101\r\n";

inline constexpr char kPi4TestFile[] =
    "    ;  PI4 Symbols  generated from TALVOR   [ORSEL Apr 2015]\r\n"
    "    ;  Message data 'PI4 TEST'\r\n"
    "\r\n"
    "    de  0xAC, 0x37, 0x46, 0x64, 0x12, 0x1A, 0xBC, 0x3F\r\n"
    "    de  0xE1, 0x5D, 0x0D, 0x9D, 0x4C, 0xDB, 0xCE, 0x8A\r\n"
    "    de  0x57, 0x64, 0x4A, 0x87, 0xDC, 0x43, 0x06, 0x4A\r\n"
    "    de  0xB8, 0x50, 0xAB, 0xE0, 0x36, 0x9D, 0xB7, 0x96\r\n"
    "    de  0xC4, 0xE8, 0x9F, 0x80, 0x50 ";

inline constexpr char kBanner[] =
    "\r\n\r\n\r\n"
    "Generate PI4 Symbols for text message of up to 8 characters\r\n\r\n\r\n";
inline constexpr char kWriteFailed[] = "Could not write PI4SYMBS.INC: ";

// The lines that carry the message for the default message, eight spaces,
// "PI4 TEST" in double quotes, and an accented letter followed by ABCDEFGHI.
inline constexpr char kDefaultMessageLines[] =
    " 2829518246884 \r\n"
    "Packed message    'ORSEL   '\r\n"
    "101001001011001100011011100001001111100100\r\n";
inline constexpr char kEightSpacesLines[] =
    " 4230284242860 \r\n"
    "Packed message    '        '\r\n"
    "111101100011110000100101101110111110101100\r\n";
inline constexpr char kQuotedPi4TestLines[] =
    " 4195670974308 \r\n"
    "Packed message    ' PI4 TES'\r\n"
    "111101000011100001011110100101111101100100\r\n";
inline constexpr char kAccentedLetterLines[] =
    " 4149967679770 \r\n"
    "Packed message    ' ABCDEFG'\r\n"
    "111100011000111101010110010111000100011010\r\n";

// "00000000" from its message lines to the coded bits, all zeros.
inline std::string AllZerosLines() {
  return " 0 \r\nPacked message    '00000000'\r\n0\r\n\r\n"
         "Convolved data\r\n" +
         std::string(146, '0') + "\r\n";
}

inline constexpr char kNotice[] =
    "Symbols left justified packed four per byte in file  PI4SYMBS.INC";

inline std::string DigitCells(const std::string& digits) {
  std::string text;
  for (size_t k = 0; k < digits.size(); ++k) {
    text += digits[k];
    text += ' ';
    if (k % 30 == 29) text += "\r\n";
  }
  return text;
}

// The whole report of a run for "PI4 TEST", the lines that carry the
// message and the closing line given.
inline std::string ExpectedReport(const std::string& message_lines,
                                  const std::string& closing) {
  return kBanner + message_lines + "\r\nConvolved data\r\n" +
         kPi4TestCodedBits +
         "\r\n\r\n"
         "Interleaver output (Raw Data\r\n" +
         DigitCells(kPi4TestInterleavedBits) +
         "\r\n\r\nSymbols after merging with sync vector\r\n" +
         DigitCells(kPi4TestSymbols) +
         "\r\n\r\nPacked Hex for export to PIC assembly\r\n"
         "0xAC, 0x37, 0x46, 0x64, 0x12, 0x1A, 0xBC, 0x3F\r\n"
         "0xE1, 0x5D, 0x0D, 0x9D, 0x4C, 0xDB, 0xCE, 0x8A\r\n"
         "0x57, 0x64, 0x4A, 0x87, 0xDC, 0x43, 0x06, 0x4A\r\n"
         "0xB8, 0x50, 0xAB, 0xE0, 0x36, 0x9D, 0xB7, 0x96\r\n"
         "0xC4, 0xE8, 0x9F, 0x80, 0x50 \r\n\r\n" +
         closing + "\r\nAny key to finish...\r\n";
}

}  // namespace talvor

#endif  // SHARED_EXAMPLES_TALVOR_PI4_TEST_H_
