// SPDX-License-Identifier: GPL-3.0-or-later
#include "talvor/core/line_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvor {
namespace {

// Feeds each row's keys one byte at a time through EditLine into a fresh LineInput, ends the line
// with FinishLine, then compares both the stored text and the gathered echo. Two single tests
// cover the length limit and an escape key pressed alone. A second table checks ToCodePage, which
// turns UTF-8 into single bytes.
struct EditCase {
  std::string name;
  std::string keys;
  std::string text;  // the 8-bit line handed on
  std::string echo;  // everything written at the cursor
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class EditLineTest : public testing::TestWithParam<EditCase> {};

TEST_P(EditLineTest, YieldsTheLineShownOnScreen) {
  const EditCase& c = GetParam();
  LineInput line;
  std::string echo;
  for (char key : c.keys) {
    // Where char is signed, a byte such as 0xC3 is negative; the cast keeps it at 195.
    echo += EditLine(line, static_cast<unsigned char>(key));
  }
  // Runs even after keys that held a line feed, yet those rows expect a single "\r\n" in total, as
  // does "ab", which has none.
  echo += FinishLine(line);
  EXPECT_EQ(line.text, c.text);
  EXPECT_EQ(echo, c.echo);
}

// A hex escape takes in every hex digit after it, so "\x7f" and "A" must stay separate literals.
// An erase echoes "\b \b": back, blank, back. The three bytes E2 82 AC fill one cell, so one such
// echo removes them.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditLineTest,
    testing::Values(
        EditCase{"Plain", "PI4 TEST\n", "PI4 TEST", "PI4 TEST\r\n"},
        EditCase{"Empty", "\n", "", "\r\n"},
        EditCase{"EndOfInputEndsTheLine", "ab", "ab", "ab\r\n"},
        EditCase{"SpacesAreKept", "        \n", "        ", "        \r\n"},
        EditCase{"Backspace", "PI4 TESX\x7fT\n", "PI4 TEST",
                 "PI4 TESX\b \bT\r\n"},
        EditCase{"CtrlH", "AB\bC\n", "AC", "AB\b \bC\r\n"},
        EditCase{"BackspaceOnEmptyLine",
                 "\x7f\x7f"
                 "A\n",
                 "A", "A\r\n"},
        EditCase{"StopsAtLineFeed", "A\nB", "A", "A\r\n"},
        EditCase{"ControlKeysIgnored", "A\x03\x04\r\tB\n", "AB", "AB\r\n"},
        EditCase{"CursorKeysSwallowed", "A\x1b[D\x1b[1;5CB\n", "AB", "AB\r\n"},
        EditCase{"FunctionKeysSwallowed",
                 "\x1bOP\x1b[15~\x1b[[A"
                 "C\n",
                 "C", "C\r\n"},
        EditCase{"AltKeySwallowed", "\x1bxY\n", "Y", "Y\r\n"},
        EditCase{"EscapeThenEnter", "A\x1b\n", "A", "A\r\n"},
        EditCase{"MultibyteIsOneCharacter", "\xC3\xA9\n", "\xE9",
                 "\xC3\xA9\r\n"},
        EditCase{"BackspaceErasesMultibyteOnce", "A\xE2\x82\xAC\x7f\n", "A",
                 "A\xE2\x82\xAC\b \b\r\n"},
        EditCase{"InvalidBytesCountSingly", "\xC3(\xFF\n", "\xC3(\xFF",
                 "\xEF\xBF\xBD(\xEF\xBF\xBD\r\n"},
        EditCase{"C1ControlIgnored",
                 "A\xC2\x85"
                 "B\n",
                 "AB", "AB\r\n"}),
    [](const auto& info) { return info.param.name; });

TEST(EditLineTest, TakesAtMostTenThousandCharacters) {
  LineInput line;
  std::string echo;
  // The last five keys must echo nothing.
  for (int i = 0; i < 10005; ++i) echo += EditLine(line, 'A');
  EXPECT_EQ(echo, std::string(10000, 'A'));
  // Erasing at the limit leaves 9999 characters, so there is room for 'B' again.
  EXPECT_EQ(EditLine(line, 0x7f), "\b \b");
  EXPECT_EQ(EditLine(line, 'B'), "B");
  EXPECT_EQ(line.text, std::string(9999, 'A') + "B");
}

TEST(EditLineTest, LoneEscapeEndsAfterTimeout) {
  LineInput line;
  EditLine(line, 0x1b);
  // Without this call 'A' could be swallowed as part of the sequence, as 'x' is in
  // AltKeySwallowed.
  EndEscape(line);
  EXPECT_EQ(EditLine(line, 'A'), "A");
  EXPECT_EQ(line.text, "A");
}

struct CodePageCase {
  std::string utf8;
  std::string bytes;
};

void PrintTo(const CodePageCase& c, std::ostream* os) {
  *os << c.bytes.size() << " bytes";
}

class ToCodePageTest : public testing::TestWithParam<CodePageCase> {};

TEST_P(ToCodePageTest, GivesOneByteEachCharacter) {
  EXPECT_EQ(ToCodePage(GetParam().utf8), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ToCodePageTest,
    testing::Values(CodePageCase{"PI4 TEST", "PI4 TEST"},
                    CodePageCase{"caf\xC3\xA9!", "caf\xE9!"},
                    CodePageCase{"\xE2\x82\xAC", "\x80"},
                    CodePageCase{"\xE2\x84\xA2", "\x99"},
                    // Outside the code page: SUB, in neither mode's
                    // alphabet ('?' would be sent in JT4).
                    CodePageCase{"\xE4\xB8\xAD", "\x1A"},
                    CodePageCase{"\xF0\x9F\x93\xA1", "\x1A"},
                    CodePageCase{"\xCE\xA9", "\x1A"},
                    // Overlong, surrogate, truncated and stray bytes.
                    CodePageCase{"\xC0\xAF", "\xC0\xAF"},
                    CodePageCase{"\xED\xA0\x80", "\xED\xA0\x80"},
                    CodePageCase{"A\xE2\x82", "A\xE2\x82"},
                    CodePageCase{"\x80Z", "\x80Z"}));

struct PipedCase {
  std::string name;
  std::string bytes;
  std::string text;  // the 8-bit line handed on
  size_t taken;      // bytes taken: up to and with the line feed
};

void PrintTo(const PipedCase& c, std::ostream* os) { *os << c.name; }

class PipedBytesTest : public testing::TestWithParam<PipedCase> {};

// Whatever blocks the bytes come in, the line is the same, and nothing
// after its line feed is taken.
TEST_P(PipedBytesTest, TakeTheLineAsItIsInAnyBlocks) {
  const PipedCase& c = GetParam();
  for (size_t block : {size_t{1}, size_t{2}, size_t{3}, c.bytes.size()}) {
    LineInput line;
    size_t taken = 0;
    while (!line.done && taken < c.bytes.size()) {
      taken += TakePipedBytes(
          line, std::string_view(c.bytes).substr(taken, block));
    }
    FinishLine(line);
    EXPECT_EQ(line.text, c.text) << "blocks of " << block;
    EXPECT_EQ(taken, c.taken) << "blocks of " << block;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PipedBytesTest,
    testing::Values(
        PipedCase{"ControlCharactersStay",
                  std::string("A\tB\0C\x1b[D\x7f\b\n", 11),
                  std::string("A\tB\0C\x1b[D\x7f\b", 10), 11},
        PipedCase{"CrLfEndsTheLine", "PI4 TEST\r\nNEXT\n", "PI4 TEST", 10},
        PipedCase{"CrInsideStays", "A\rB\r\n", "A\rB", 5},
        PipedCase{"CrAtTheEndOfInputStays", "AB\r", "AB\r", 3},
        PipedCase{"Utf8AcrossBlocks", "\xC3\xA9\xE2\x82\xAC\n", "\xE9\x80", 6},
        PipedCase{"OnlyTheLineFeed", "\nREST", "", 1}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace talvor
