// SPDX-License-Identifier: GPL-3.0-or-later
// The library on the build machine: the worked examples, the message
// rules of its one-call encoder, and the byte packing.
#include "beacon_encoder.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

std::string Encode(const char* message) {
  uint8_t symbols[PI4_SYMBOL_COUNT];
  pi4_encode(message, symbols);
  std::string digits;
  for (uint8_t s : symbols) digits.push_back(static_cast<char>('0' + s));
  return digits;
}

constexpr char kPi4TestSymbols[] =
    "223003131012121001020122233003"
    "333201113100312131103031233032"
    "202211131210102220133130100300"
    "121022232011002223320003122131"
    "23132112301032202133200011";

struct EncodeCase {
  const char* message;
  const char* symbols;
};

void PrintTo(const EncodeCase& c, std::ostream* os) {
  *os << '"' << c.message << '"';
}

class EncodeTest : public testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeTest, SendsTheWorkedExamples) {
  EXPECT_EQ(Encode(GetParam().message), GetParam().symbols);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, EncodeTest,
    testing::Values(EncodeCase{"PI4 TEST", kPi4TestSymbols},
                    // Lower case as capitals, cut after eight characters.
                    EncodeCase{"pi4 test/9xyz", kPi4TestSymbols},
                    // All-zero data: the symbols are the sync vector.
                    EncodeCase{"00000000",
                               "001001111010101001000100011001"
                               "111001111100110111101011011010"
                               "000011111010100000111110100100"
                               "101000010011000001100001100111"
                               "01110110101010000111000011"},
                    EncodeCase{"////////",
                               "221001331012101223002120231001"
                               "311021313120310333123211211032"
                               "000233311012120220133330122122"
                               "123200230013222223302221320311"
                               "01332312301032222311220033"}));

// Messages that must be sent exactly as another one.
class SameAsTest
    : public testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(SameAsTest, SendsTheSameSymbols) {
  EXPECT_EQ(Encode(GetParam().first), Encode(GetParam().second));
}

INSTANTIATE_TEST_SUITE_P(
    Rules, SameAsTest,
    testing::Values(
        // Shorter messages are filled out with spaces, at the first NUL.
        std::pair{"A", "A       "}, std::pair{"", "        "},
        std::pair{static_cast<const char*>(nullptr), "        "},
        // Bytes outside the alphabet, above 0x7F too (a negative char
        // where char is signed), are spaces; only a to z change case.
        std::pair{"AB#D\xE9{z`", "AB D  Z "},
        std::pair{"\x80\xFF@[", "        "}));

TEST(PackSymbolsTest, PacksAsTheIncludeFile) {
  uint8_t symbols[PI4_SYMBOL_COUNT];
  pi4_encode("PI4 TEST", symbols);
  std::array<uint8_t, PI4_SYMBOL_BYTE_COUNT> bytes;
  pi4_pack_symbols(symbols, bytes.data());
  EXPECT_EQ(bytes,
            (std::array<uint8_t, PI4_SYMBOL_BYTE_COUNT>{
                0xAC, 0x37, 0x46, 0x64, 0x12, 0x1A, 0xBC, 0x3F, 0xE1, 0x5D,
                0x0D, 0x9D, 0x4C, 0xDB, 0xCE, 0x8A, 0x57, 0x64, 0x4A, 0x87,
                0xDC, 0x43, 0x06, 0x4A, 0xB8, 0x50, 0xAB, 0xE0, 0x36, 0x9D,
                0xB7, 0x96, 0xC4, 0xE8, 0x9F, 0x80, 0x50}));
}

}  // namespace
