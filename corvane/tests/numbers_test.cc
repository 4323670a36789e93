// SPDX-License-Identifier: GPL-3.0-or-later
#include "corvane/core/numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <optional>
#include <string>

namespace corvane {
namespace {

struct FormatCase {
  double value;
  const char* picture;
  const char* expected;
};

class FormatNumberTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatNumberTest, Renders) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(FormatNumber(c.value, c.picture), c.expected)
      << c.value << " with \"" << c.picture << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, FormatNumberTest,
    testing::Values(
        // Header reference: at least one, at most three decimals.
        FormatCase{250, "##0.0##MHz", "250.0MHz"},
        FormatCase{12.3456, "##0.0##MHz", "12.346MHz"},
        FormatCase{0.01, "##0.0##MHz", "0.01MHz"},
        // Resolution line, including a value that shows as zero.
        FormatCase{0.6984919309616089, "##0.0##Hz", "0.698Hz"},
        FormatCase{0.8381903171539307, "##0.0##Hz", "0.838Hz"},
        FormatCase{0.0001, "##0.0##Hz", "0.0Hz"},
        FormatCase{0.9996, "##0.0##Hz", "1.0Hz"},
        // Tone index.
        FormatCase{3, " 0  ", " 3  "}, FormatCase{0, " 0  ", " 0  "},
        // RF frequency: two integer digits at least, always seven
        // decimals, all integer digits of a large value.
        FormatCase{5.5, "####00.0000000MHz", "05.5000000MHz"},
        FormatCase{2320.09994140625, "####00.0000000MHz", "2320.0999414MHz"},
        FormatCase{-0.0000586, "####00.0000000MHz", "-00.0000586MHz"},
        FormatCase{1234567.0, "####00.0000000MHz", "1234567.0000000MHz"},
        // SSB carrier point.
        FormatCase{2320.09873, "#####0.0#####", "2320.09873"},
        FormatCase{2320.0987654, "#####0.0#####", "2320.098765"},
        FormatCase{-0.00127, "#####0.0#####", "-0.00127"},
        // Exact binary ties round away from zero, on either side.
        FormatCase{0.0625, "##0.0##Hz", "0.063Hz"},
        FormatCase{-0.0625, "##0.0##Hz", "-0.063Hz"},
        FormatCase{2.5, " 0  ", " 3  "}, FormatCase{0.5, " 0  ", " 1  "},
        FormatCase{99.9375, "##0.0##Hz", "99.938Hz"},
        FormatCase{9.5, " 0  ", " 10  "},
        // Just below a half in binary, so it rounds down.
        FormatCase{1.0005, "##0.0##Hz", "1.0Hz"},
        // A negative value that shows as zero carries no sign.
        FormatCase{-0.0001, "##0.0##Hz", "0.0Hz"},
        FormatCase{-0.0, "#####0.0#####", "0.0"},
        FormatCase{-0.4, " 0  ", " 0  "},
        // Non-finite values never come from a run but must not break.
        FormatCase{std::numeric_limits<double>::infinity(), "##0.0##Hz",
                   "infHz"},
        FormatCase{std::numeric_limits<double>::quiet_NaN(), " 0  ",
                   " nan  "}));

TEST(FormatNumberTest, ShowsEveryIntegerDigitOfTheLargestDouble) {
  const std::string text =
      FormatNumber(std::numeric_limits<double>::max(), "####00.0000000MHz");
  EXPECT_EQ(text.size(), 309u + 1 + 7 + 3);
  EXPECT_EQ(text.substr(0, 6), "179769");
  EXPECT_EQ(text.substr(text.size() - 11), ".0000000MHz");
}

struct ReadCase {
  const char* text;
  std::optional<double> expected;
};

class ReadNumberTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadNumberTest, Reads) {
  const ReadCase& c = GetParam();
  EXPECT_EQ(ReadNumber(c.text), c.expected) << '"' << c.text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReadNumberTest,
    testing::Values(
        ReadCase{"2320.1", 2320.1}, ReadCase{"24", 24.0},
        ReadCase{" \t 250", 250.0}, ReadCase{"+7", 7.0}, ReadCase{"-0.5", -0.5},
        ReadCase{".5", 0.5}, ReadCase{"5.", 5.0}, ReadCase{"1e3", 1000.0},
        ReadCase{"1E-2", 0.01}, ReadCase{"2.5e+2x", 250.0},
        // What follows the number is ignored.
        ReadCase{"400Hz", 400.0}, ReadCase{"1e", 1.0}, ReadCase{"1e+", 1.0},
        ReadCase{"1.2.3", 1.2}, ReadCase{"1 000", 1.0}, ReadCase{"0x10", 0.0},
        // Text that does not begin with a number.
        ReadCase{"", 0.0}, ReadCase{"Hz", 0.0}, ReadCase{".", 0.0},
        ReadCase{"-", 0.0}, ReadCase{"+.e5", 0.0}, ReadCase{"\n5", 0.0},
        ReadCase{"- 5", 0.0},
        // Beyond the range of a double: too small reads 0, too
        // large is an overflow.
        ReadCase{"1e-400", 0.0}, ReadCase{"0.0001e-320", 0.0},
        ReadCase{"1e308", 1e308}, ReadCase{"1e309", std::nullopt},
        ReadCase{"-1e309", std::nullopt}, ReadCase{"0.001e312", std::nullopt},
        ReadCase{"1e99999999999999999999", std::nullopt},
        ReadCase{"0e99999", 0.0}));

TEST(ReadNumberTest, LongDigitRunsOverflowOrVanish) {
  EXPECT_EQ(ReadNumber("1" + std::string(400, '0')), std::nullopt);
  EXPECT_EQ(ReadNumber("0." + std::string(400, '0') + "1"), 0.0);
  EXPECT_EQ(ReadNumber(std::string(400, '0') + "12.5"), 12.5);
}

struct WholeCase {
  const char* text;
  bool whole;
};

class IsWholeNumberTest : public testing::TestWithParam<WholeCase> {};

TEST_P(IsWholeNumberTest, TellsWhetherNothingButTheNumberWasTyped) {
  const WholeCase& c = GetParam();
  EXPECT_EQ(IsWholeNumber(c.text), c.whole) << '"' << c.text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Texts, IsWholeNumberTest,
    testing::Values(WholeCase{"2320.1", true}, WholeCase{" \t-0.5\t ", true},
                    WholeCase{"+.5", true}, WholeCase{"5.", true},
                    WholeCase{"1E-2", true}, WholeCase{"1e309", true},
                    // ReadNumber reads a number from each of these, but not all
                    // of the text.
                    WholeCase{"2320,1", false}, WholeCase{"0x10", false},
                    WholeCase{"400Hz", false}, WholeCase{"1e", false},
                    WholeCase{"1 000", false}, WholeCase{"5\n", false},
                    // No number at all.
                    WholeCase{"", false}, WholeCase{"  ", false},
                    WholeCase{"abc", false}, WholeCase{"-", false},
                    WholeCase{".", false}));

TEST(ReadNumberTest, IgnoresTheLocale) {
  // A comma-decimal locale must not change what a field means. Where no
  // such locale is installed the test still shows the "C" reading.
  const char* previous = std::setlocale(LC_ALL, nullptr);
  const std::string saved = previous ? previous : "C";
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  EXPECT_EQ(ReadNumber("2320.1"), 2320.1);
  EXPECT_EQ(ReadNumber("2320,1"), 2320.0);
  EXPECT_EQ(FormatNumber(12.3456, "##0.0##MHz"), "12.346MHz");
  std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
}  // namespace corvane
