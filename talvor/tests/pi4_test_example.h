// The worked example "PI4 TEST": the lines of the report that carry the
// message, and the include file it must give, byte for byte.
#ifndef TALVOR_TESTS_PI4_TEST_EXAMPLE_H_
#define TALVOR_TESTS_PI4_TEST_EXAMPLE_H_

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

inline constexpr char kNotice[] =
    "Symbols left justified packed four per byte in file  PI4SYMBS.INC";

}  // namespace talvor

#endif  // TALVOR_TESTS_PI4_TEST_EXAMPLE_H_
