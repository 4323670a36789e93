// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "core/encoder.h"
#include "core/formats.h"
#include "core/interleaver.h"
#include "core/message.h"
#include "core/symbol_include.h"
#include "tests/pi4_test_example.h"

namespace talvor {
namespace {

template <typename Array>
std::string Digits(const Array& values, size_t count = 146) {
  std::string text;
  for (size_t k = 0; k < count; ++k) text.push_back('0' + values[k]);
  return text;
}

struct PackCase {
  std::string raw;
  int64_t value;
  std::string decoded;
};

void PrintTo(const PackCase& c, std::ostream* os) { *os << c.value; }

class PackTest : public testing::TestWithParam<PackCase> {};

TEST_P(PackTest, PacksAndDecodes) {
  const PackCase& c = GetParam();
  PackedValue value = PackMessage(NormaliseMessage(c.raw));
  EXPECT_EQ(value, c.value);
  EXPECT_EQ(UnpackMessage(value), c.decoded);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, PackTest,
    testing::Values(PackCase{"", 4230284242860, "        "},
                    PackCase{"ORSEL   ", 2829518246884, "ORSEL   "},
                    PackCase{"00000000", 0, "00000000"},
                    PackCase{"////////", 4347792138495, "////////"},
                    PackCase{"a", 1255479095468, "A       "},
                    PackCase{"A", 1255479095468, "A       "},
                    PackCase{"PI4 test/9xyz", 2914980037877, "PI4 TEST"},
                    PackCase{"ABCDEFGHIJ", 1178254845421, "ABCDEFGH"},
                    PackCase{"ab#d", 1180157727740, "AB D    "},
                    PackCase{" A", 4151999896876, " A      "},
                    PackCase{"0000000/", 37, "0000000/"},
                    PackCase{"10000000", 114415582592, "10000000"},
                    PackCase{"\"PI4 TEST\"", 4195670974308, " PI4 TES"},
                    // Bytes above 0x7F, and "{" just past "z", stay out.
                    PackCase{"\xE9{z", 4230205007692, "  Z     "},
                    // A NUL is a character of the text, sent as a space.
                    PackCase{std::string("a\0b", 3), 1253498216268,
                             "A B     "}));

TEST(PackTest, UnpackThenPackIsIdentityAcrossTheRange) {
  constexpr int64_t kLargest = 4347792138495;
  for (int64_t v = 0; v <= kLargest; v += 1000003 * 997) {
    ASSERT_EQ(PackMessage(UnpackMessage(v)), v) << v;
  }
  EXPECT_EQ(PackMessage(UnpackMessage(kLargest)), kLargest);
}

struct FormatCase {
  std::string actual;
  std::string expected;
};

void PrintTo(const FormatCase& c, std::ostream* os) {
  *os << '"' << c.expected << '"';
}

class FormatTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, RendersExactly) {
  EXPECT_EQ(GetParam().actual, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Renderings, FormatTest,
    testing::Values(FormatCase{FormatDecimal(0), " 0 "},
                    FormatCase{FormatDecimal(2914980037877), " 2914980037877 "},
                    FormatCase{FormatDecimal(-42), "-42 "},
                    FormatCase{FormatDecimal(INT64_MIN),
                               "-9223372036854775808 "},
                    FormatCase{FormatBinary(0), "0"},
                    FormatCase{FormatBinary(37), "100101"},
                    FormatCase{FormatBinary(4347792138495),
                               "111111010001001100100110110010000011111111"},
                    FormatCase{FormatHex(0), "0"},
                    FormatCase{FormatHex(13), "D"},
                    FormatCase{FormatHex(172), "AC"},
                    FormatCase{FormatHex(4230284242860), "3D8F096EFAC"},
                    FormatCase{FormatHexCell(13, false), "0x0D"},
                    FormatCase{FormatHexCell(0, false), "0x00"},
                    FormatCase{FormatHexCell(172, false), "0xAC"},
                    FormatCase{FormatHexCell(80, true), "0x50 "},
                    FormatCase{FormatDigitCell(0), "0 "},
                    FormatCase{FormatDigitCell(3), "3 "}));

constexpr int64_t kPi4Test = 2914980037877;

TEST(ConvolutionalEncodeTest, EncodesPi4Test) {
  EXPECT_EQ(Digits(ConvolutionalEncode(kPi4Test)),
            "110110010001001101101000001101"
            "111001110001011001111101001010"
            "101100010111010011000010000110"
            "011110000001000110000010010011"
            "11010111100001110001001111");
}

TEST(ConvolutionalEncodeTest, EndsMatchTheOutermostMessageBits) {
  for (int64_t value : {int64_t{0}, kPi4Test, int64_t{4347792138495},
                        int64_t{1255479095468}, int64_t{2199023255552}}) {
    CodedBits bits = ConvolutionalEncode(value);
    int top = (value >> 41) & 1, bottom = value & 1;
    EXPECT_EQ(bits[0], top) << value;
    EXPECT_EQ(bits[1], top) << value;
    EXPECT_EQ(bits[144], bottom) << value;
    EXPECT_EQ(bits[145], bottom) << value;
  }
}

// Placing one set coded bit shows where the interleaver sends it, and
// catches the inverse permutation, which would move it elsewhere.
class InterleavePlacementTest
    : public testing::TestWithParam<std::pair<size_t, size_t>> {};

TEST_P(InterleavePlacementTest, SendsCodedBitToItsPosition) {
  auto [source, target] = GetParam();
  CodedBits coded{};
  coded[source] = 1;
  InterleavedBits out = Interleave(coded);
  std::string expected(146, '0');
  expected[target] = '1';
  EXPECT_EQ(Digits(out), expected);
}

INSTANTIATE_TEST_SUITE_P(FirstAndLast, InterleavePlacementTest,
                         testing::Values(std::pair<size_t, size_t>{0, 0},
                                         std::pair{1, 128}, std::pair{2, 64},
                                         std::pair{3, 32}, std::pair{5, 16},
                                         std::pair{6, 144}, std::pair{7, 80},
                                         std::pair{10, 8}, std::pair{11, 136},
                                         std::pair{144, 63},
                                         std::pair{145, 127}));

TEST(InterleaveTest, InterleavesPi4Test) {
  EXPECT_EQ(Digits(Interleave(ConvolutionalEncode(kPi4Test))),
            "111001010001010000010011111001"
            "111100001000101010001010111011"
            "101100010100001110011010000100"
            "010011111000001111110001011010"
            "11011001100011101011100000");
}

struct SymbolCase {
  int64_t value;
  std::string symbols;
};

void PrintTo(const SymbolCase& c, std::ostream* os) { *os << c.value; }

// The sync vector as published, one character per symbol.
constexpr char kSyncVector[] =
    "001001111010101001000100011001"
    "111001111100110111101011011010"
    "000011111010100000111110100100"
    "101000010011000001100001100111"
    "01110110101010000111000011";

class MergeSyncTest : public testing::TestWithParam<SymbolCase> {};

TEST_P(MergeSyncTest, MergesDataAndSync) {
  ChannelSymbols symbols =
      MergeSync(Interleave(ConvolutionalEncode(GetParam().value)));
  EXPECT_EQ(Digits(symbols), GetParam().symbols);
  EXPECT_EQ(symbols[146], 0);
  for (size_t k = 0; k < 146; ++k) {
    ASSERT_EQ(symbols[k] & 1, kSyncVector[k] - '0') << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Messages, MergeSyncTest,
    testing::Values(SymbolCase{0, kSyncVector},
                    SymbolCase{kPi4Test,
                               "223003131012121001020122233003"
                               "333201113100312131103031233032"
                               "202211131210102220133130100300"
                               "121022232011002223320003122131"
                               "23132112301032202133200011"},
                    SymbolCase{4347792138495,
                               "221001331012101223002120231001"
                               "311021313120310333123211211032"
                               "000233311012120220133330122122"
                               "123200230013222223302221320311"
                               "01332312301032222311220033"}));

SymbolIncludeText IncludeFor(const std::string& message) {
  PackedValue value = PackMessage(NormaliseMessage(message));
  return FormatSymbolInclude(
      UnpackMessage(value),
      PackSymbolBytes(MergeSync(Interleave(ConvolutionalEncode(value)))));
}

TEST(SymbolIncludeTest, WritesPi4TestFileAndRows) {
  SymbolIncludeText text = IncludeFor("PI4 TEST");
  EXPECT_EQ(text.file, kPi4TestFile);
  EXPECT_EQ(text.console,
            "\r\n0xAC, 0x37, 0x46, 0x64, 0x12, 0x1A, 0xBC, 0x3F"
            "\r\n0xE1, 0x5D, 0x0D, 0x9D, 0x4C, 0xDB, 0xCE, 0x8A"
            "\r\n0x57, 0x64, 0x4A, 0x87, 0xDC, 0x43, 0x06, 0x4A"
            "\r\n0xB8, 0x50, 0xAB, 0xE0, 0x36, 0x9D, 0xB7, 0x96"
            "\r\n0xC4, 0xE8, 0x9F, 0x80, 0x50 ");
}

TEST(SymbolIncludeTest, SyncOnlyAndLargestMessages) {
  std::string zeros = IncludeFor("00000000").file;
  EXPECT_EQ(zeros.substr(zeros.find("\r\n\r\n") + 4),
            "    de  0x04, 0x15, 0x44, 0x44, 0x10, 0x10, 0x14, 0x15\r\n"
            "    de  0x41, 0x55, 0x05, 0x15, 0x44, 0x51, 0x44, 0x00\r\n"
            "    de  0x55, 0x44, 0x40, 0x05, 0x54, 0x41, 0x04, 0x40\r\n"
            "    de  0x10, 0x50, 0x01, 0x40, 0x14, 0x15, 0x15, 0x14\r\n"
            "    de  0x44, 0x40, 0x15, 0x00, 0x50 ");
  std::string largest = IncludeFor("////////").file;
  EXPECT_EQ(largest.substr(largest.rfind("\r\n") + 2),
            "    de  0xC4, 0xEA, 0xB5, 0xA0, 0xF0 ");
}

TEST(PackSymbolBytesTest, PutsFirstSymbolHighAndLastTwoInByte36) {
  ChannelSymbols symbols{};
  symbols[0] = 2, symbols[1] = 2, symbols[2] = 3, symbols[3] = 0;
  symbols[144] = 3, symbols[145] = 1;
  SymbolBytes bytes = PackSymbolBytes(symbols);
  EXPECT_EQ(bytes[0], 0xAC);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(bytes[36], 0xD0);
}

}  // namespace
}  // namespace talvor
