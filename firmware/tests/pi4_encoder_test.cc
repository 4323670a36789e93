// SPDX-License-Identifier: GPL-3.0-or-later
// The library on the build machine: the worked examples, the message
// rules of its one-call encoder, each stage, and the byte packing.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "beacon_encoder.h"
#include "firmware/tests/pi4_worked_example.h"

namespace {

using Bits = std::array<uint8_t, PI4_SYMBOL_COUNT>;

std::string Digits(const Bits& values) {
  std::string digits;
  for (uint8_t v : values) digits.push_back(static_cast<char>('0' + v));
  return digits;
}

Bits FromDigits(const char* digits) {
  Bits values;
  for (size_t k = 0; k < values.size(); ++k) values[k] = digits[k] - '0';
  return values;
}

std::string Encode(const char* message) {
  Bits symbols;
  pi4_encode(message, symbols.data());
  return Digits(symbols);
}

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
                    EncodeCase{"00000000", kPi4SyncVector},
                    EncodeCase{"////////",
                               "221001331012101223002120231001"
                               "311021313120310333123211211032"
                               "000233311012120220133330122122"
                               "123200230013222223302221320311"
                               "01332312301032222311220033"}));

TEST(Pi4Encode, SaysWhatItChangedToFit) {
  struct Case {
    const char* message;
    int changes;
  };
  const Case cases[] = {
      {"PI4 TEST", 0},
      {"PI4", 0},  // filled out with spaces: sent as typed
      {"", 0},
      {nullptr, 0},
      {"PI4ABC/P", 0},
      {"PI4 TESTS", PI4_CUT},
      {"pi4 test", PI4_CAPITALS},
      {"PI4#TEST", PI4_REPLACED},
      {"pI4é", PI4_CAPITALS | PI4_REPLACED},
      // Only what is sent counts: the ninth character is cut.
      {"PI4 TEST#", PI4_CUT},
      {"pi4-test/abc", PI4_CUT | PI4_CAPITALS | PI4_REPLACED},
  };
  for (const Case& c : cases) {
    Bits symbols;
    EXPECT_EQ(pi4_encode(c.message, symbols.data()), c.changes)
        << (c.message ? c.message : "(null)");
  }
}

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

TEST(ConvolutionalEncodeTest, EncodesPi4Test) {
  Bits bits;
  pi4_convolutional_encode(kPi4TestValue, bits.data());
  EXPECT_EQ(Digits(bits), kPi4TestCodedBits);
}

TEST(ConvolutionalEncodeTest, EndsMatchTheOutermostMessageBits) {
  for (uint64_t value : {uint64_t{0}, kPi4TestValue, uint64_t{4347792138495},
                         uint64_t{1255479095468}, uint64_t{2199023255552}}) {
    Bits bits;
    pi4_convolutional_encode(value, bits.data());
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
  Bits bits{};
  bits[source] = 1;
  pi4_interleave(bits.data());
  std::string expected(PI4_SYMBOL_COUNT, '0');
  expected[target] = '1';
  EXPECT_EQ(Digits(bits), expected);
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
  Bits bits = FromDigits(kPi4TestCodedBits);
  pi4_interleave(bits.data());
  EXPECT_EQ(Digits(bits), kPi4TestInterleavedBits);
}

// The data bit goes high and the sync vector's bit low: all-zero data
// gives the sync vector itself.
TEST(MergeSyncTest, PutsDataHighAndSyncLow) {
  Bits bits = FromDigits(kPi4TestInterleavedBits);
  pi4_merge_sync(bits.data());
  EXPECT_EQ(Digits(bits), kPi4TestSymbols);
  Bits zeros{};
  pi4_merge_sync(zeros.data());
  EXPECT_EQ(Digits(zeros), kPi4SyncVector);
}

TEST(PackSymbolsTest, PacksAsTheIncludeFile) {
  Bits symbols = FromDigits(kPi4TestSymbols);
  std::array<uint8_t, PI4_SYMBOL_BYTE_COUNT> bytes;
  pi4_pack_symbols(symbols.data(), bytes.data());
  EXPECT_EQ(bytes, std::to_array(kPi4TestBytes));
}

TEST(PackSymbolsTest, PutsFirstSymbolHighAndLastTwoInByte36) {
  Bits symbols{};
  symbols[0] = 2, symbols[1] = 2, symbols[2] = 3, symbols[3] = 0;
  symbols[144] = 3, symbols[145] = 1;
  std::array<uint8_t, PI4_SYMBOL_BYTE_COUNT> bytes;
  pi4_pack_symbols(symbols.data(), bytes.data());
  EXPECT_EQ(bytes[0], 0xAC);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(bytes[36], 0xD0);
}

}  // namespace
