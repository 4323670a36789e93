// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "talvor/platform/console.h"

namespace talvor {
namespace {

// Checks which escape sequence a text attribute number turns into, and when colour may be used at
// all. The two halves are independent tables of cases: one compares the whole sequence from
// AnsiColour, the other the yes or no from ColourWanted.
class AnsiColourTest
    : public testing::TestWithParam<std::pair<int, const char*>> {};

// Light grey and bright white are the terminal's own foreground, plain and
// bold, so that a light terminal shows them too.
TEST_P(AnsiColourTest, SwapsRedAndBlueAndKeepsTheTerminalsForeground) {
  EXPECT_EQ(AnsiColour(GetParam().first),
            std::string("\x1b[") + GetParam().second + "m");
}

// Attribute 1 must give 34 and 4 must give 31, because ANSI counts red as 1 and blue as 4. The
// leading 22 ends the bold that an earlier attribute 15 switched on.
INSTANTIATE_TEST_SUITE_P(
    Attributes, AnsiColourTest,
    testing::Values(std::pair{0, "22;30"}, std::pair{1, "22;34"},
                    std::pair{4, "22;31"}, std::pair{7, "22;39"},
                    std::pair{13, "22;95"}, std::pair{3, "22;36"},
                    std::pair{15, "1;39"}, std::pair{12, "22;91"}));

struct ColourCase {
  bool terminal;
  const char* no_color;
  const char* term;
  bool colour;
};

class ColourWantedTest : public testing::TestWithParam<ColourCase> {};

TEST_P(ColourWantedTest, OnlyOnATerminalThatWantsIt) {
  const ColourCase& c = GetParam();
  EXPECT_EQ(ColourWanted(c.terminal, c.no_color, c.term), c.colour);
}

// An empty no_color forbids colour just as "1" does; only a null one permits it. A null, empty or
// "dumb" term forbids it even on a terminal.
INSTANTIATE_TEST_SUITE_P(
    Environments, ColourWantedTest,
    testing::Values(ColourCase{true, nullptr, "xterm", true},
                    ColourCase{false, nullptr, "xterm", false},
                    ColourCase{true, "1", "xterm", false},
                    ColourCase{true, "", "xterm", false},
                    ColourCase{true, nullptr, "dumb", false},
                    ColourCase{true, nullptr, "", false},
                    ColourCase{true, nullptr, nullptr, false}));

}  // namespace
}  // namespace talvor
