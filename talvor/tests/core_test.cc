// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "talvor/core/encoding.h"
#include "talvor/core/formats.h"
#include "talvor/core/message.h"
#include "talvor/core/symbol_formats.h"
#include "firmware/tests/pi4_worked_example.h"
#include "shared/examples/talvor_pi4_test.h"

namespace talvor {
namespace {

// Follows a message from raw text to the finished include file and compares each stage with known
// results. Text is normalised to eight characters, packed into one number, then coded, interleaved
// and turned into symbols and bytes, which EncodePi4 returns together. Separate tables cover the
// notice about altered messages and the number formats. Digits writes values as text so that
// stages compare as strings; it gives one readable digit per value only for 0 to 9.
std::string Digits(const Pi4SymbolValues& values) {
  std::string text;
  for (uint8_t v : values) text.push_back(static_cast<char>('0' + v));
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
  // PackMessage gets the normalised text, so the value already reflects raised letters, replaced
  // characters, padding and the cut to eight.
  PackedValue value = PackMessage(NormaliseMessage(c.raw));
  EXPECT_EQ(value, c.value);
  EXPECT_EQ(UnpackMessage(value), c.decoded);
}

// The value is a base 38 number of eight digits, first character highest: 0-9 count 0 to 9, A-Z 10
// to 35, space 36 and / 37. So "0000000/" is 37, "10000000" is 38^7 = 114415582592, and "////////"
// is 38^8 - 1. The empty message is eight spaces and hence not 0.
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

struct SentAsCase {
  std::string raw;
  // Selects the advice about quotes, but only if they enclose some text: a lone opening quote or
  // an empty pair still gets the notice about characters outside the set.
  bool quotes_kept;
  // Empty when the message counts as sent as given.
  std::string notice;
};

void PrintTo(const SentAsCase& c, std::ostream* os) { *os << c.notice; }

class SentAsTest : public testing::TestWithParam<SentAsCase> {};

TEST_P(SentAsTest, SaysWhatIsSentWhenItIsNotTheMessageGiven) {
  const SentAsCase& c = GetParam();
  // The second argument is the text EncodePi4 really produced, so the notice is checked against
  // what is sent.
  EXPECT_EQ(SentAsNotice(c.raw, EncodePi4(c.raw).text, c.quotes_kept), c.notice);
}

constexpr char kOutside[] =
    "characters other than 0-9, A-Z, space and / are sent as spaces";

// When both reasons apply, the cut comes first and "; " joins them: "A --version" has 11
// characters, its first eight are "A --vers", and the two hyphens become spaces. In "\"PI4 TEST\""
// the opening quote takes the first place as a space, which pushes the last T out.
INSTANTIATE_TEST_SUITE_P(
    Messages, SentAsTest,
    testing::Values(
        // Raised, filled out or cut after trailing spaces: as given.
        SentAsCase{"pi4 test", false, ""}, SentAsCase{"A", false, ""},
        SentAsCase{"PI4 TEST   ", true, ""},
        SentAsCase{"k1abc/p 9", false,
                   "Sent as 'K1ABC/P ': cut after 8 characters"},
        SentAsCase{"ab#d", false,
                   std::string("Sent as 'AB D    ': ") + kOutside},
        // Past the eighth character nothing is sent, so nothing is outside.
        SentAsCase{"ABCDEFGH#", false,
                   "Sent as 'ABCDEFGH': cut after 8 characters"},
        SentAsCase{std::string("a\0b", 3), false,
                   std::string("Sent as 'A B     ': ") + kOutside},
        SentAsCase{"A --version", false,
                   std::string("Sent as 'A   VERS': cut after 8 characters; ") +
                       kOutside},
        // Quotes around the whole tail, where they reach the message.
        SentAsCase{"\"PI4 TEST\"", true,
                   "Sent as ' PI4 TES': the quotes are part of the message; "
                   "type talvor PI4 TEST"},
        SentAsCase{"\"PI4 TEST\"  ", true,
                   "Sent as ' PI4 TES': the quotes are part of the message; "
                   "type talvor PI4 TEST"},
        SentAsCase{"\"PI4\"", true,
                   "Sent as ' PI4    ': the quotes are part of the message; "
                   "type talvor PI4"},
        SentAsCase{"\"PI4 TEST\"", false,
                   std::string("Sent as ' PI4 TES': cut after 8 characters; ") +
                       kOutside},
        SentAsCase{"\"\"", true,
                   std::string("Sent as '        ': ") + kOutside},
        SentAsCase{"\"PI4", true,
                   std::string("Sent as ' PI4    ': ") + kOutside}));

TEST(PackTest, UnpackThenPackIsIdentityAcrossTheRange) {
  constexpr int64_t kLargest = 4347792138495;
  // The step is 997002991, so the loop tries 4361 values spread over the range and ends at
  // 4346933040760, short of the largest, which therefore gets its own check below.
  for (int64_t v = 0; v <= kLargest; v += 1000003 * 997) {
    ASSERT_EQ(PackMessage(UnpackMessage(v)), v) << v;
  }
  EXPECT_EQ(PackMessage(UnpackMessage(kLargest)), kLargest);
}

// The formatters run while the table is built, before the test bodies, which then only compare two
// strings.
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

// FormatDecimal puts a space where a minus would go and another after the number; INT64_MIN is the
// edge, as its negation does not fit in 64 bits. FormatHex does not pad, FormatHexCell pads to two
// digits: 13 gives "D" and "0x0D". Its second argument adds the space that ends the last row of
// bytes.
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

// Each stage keeps its own result: a stage that worked in the place of
// the one before would leave the earlier results changed.
TEST(EncodeTest, KeepsEveryStageOfPi4Test) {
  const Pi4Encoding encoding = EncodePi4("pi4 test/9xyz");
  EXPECT_EQ(encoding.value, static_cast<PackedValue>(kPi4TestValue));
  EXPECT_EQ(encoding.text, "PI4 TEST");
  EXPECT_EQ(Digits(encoding.coded), kPi4TestCodedBits);
  EXPECT_EQ(Digits(encoding.interleaved), kPi4TestInterleavedBits);
  EXPECT_EQ(Digits(encoding.symbols), kPi4TestSymbols);
  // Built-in arrays do not compare by content, so the expected bytes are copied into a std::array
  // first.
  EXPECT_EQ(encoding.bytes, std::to_array(kPi4TestBytes));
}

// What a beacon encodes for itself is what talvor sends; talvor's message
// does not end at a NUL, the library's does.
TEST(EncodeTest, SendsWhatTheLibraryEncodes) {
  for (const char* raw : {"", "ORSEL", "00000000", "////////", "ab#d\xE9{z"}) {
    Pi4SymbolValues sent;
    // Only a pointer is passed, so the library relies on the array having room for all symbols.
    pi4_encode(raw, sent.data());
    EXPECT_EQ(EncodePi4(raw).symbols, sent) << raw;
  }
  // This message stays out of the loop because a C string would end at the NUL and the two
  // encoders would differ.
  EXPECT_EQ(EncodePi4(std::string("a\0b", 3)).text, "A B     ");
}

TEST(SymbolIncludeTest, WritesPi4TestFileAndRows) {
  const Pi4Encoding encoding = EncodePi4("PI4 TEST");
  EXPECT_EQ(FormatPi4Include(encoding), kPi4TestFile);
  // Each row starts with its line break instead of ending with one, and 37 bytes make four rows of
  // eight and one of five.
  EXPECT_EQ(FormatByteRows(encoding.bytes),
            "\r\n0xAC, 0x37, 0x46, 0x64, 0x12, 0x1A, 0xBC, 0x3F"
            "\r\n0xE1, 0x5D, 0x0D, 0x9D, 0x4C, 0xDB, 0xCE, 0x8A"
            "\r\n0x57, 0x64, 0x4A, 0x87, 0xDC, 0x43, 0x06, 0x4A"
            "\r\n0xB8, 0x50, 0xAB, 0xE0, 0x36, 0x9D, 0xB7, 0x96"
            "\r\n0xC4, 0xE8, 0x9F, 0x80, 0x50 ");
}

TEST(SymbolIncludeTest, SyncOnlyAndLargestMessages) {
  std::string zeros = FormatPi4Include(EncodePi4("00000000"));
  // Skips the header: the rows start four characters after the start of the first blank line's
  // "\r\n\r\n". This message packs to 0, and each pair of bits in its bytes is 00 or 01, as in
  // 0x15 = 00 01 01 01.
  EXPECT_EQ(zeros.substr(zeros.find("\r\n\r\n") + 4),
            "    de  0x04, 0x15, 0x44, 0x44, 0x10, 0x10, 0x14, 0x15\r\n"
            "    de  0x41, 0x55, 0x05, 0x15, 0x44, 0x51, 0x44, 0x00\r\n"
            "    de  0x55, 0x44, 0x40, 0x05, 0x54, 0x41, 0x04, 0x40\r\n"
            "    de  0x10, 0x50, 0x01, 0x40, 0x14, 0x15, 0x15, 0x14\r\n"
            "    de  0x44, 0x40, 0x15, 0x00, 0x50 ");
  std::string largest = FormatPi4Include(EncodePi4("////////"));
  // The file does not end in a line break, so the last "\r\n" is the one before the final row.
  EXPECT_EQ(largest.substr(largest.rfind("\r\n") + 2),
            "    de  0xC4, 0xEA, 0xB5, 0xA0, 0xF0 ");
}

}  // namespace
}  // namespace talvor
