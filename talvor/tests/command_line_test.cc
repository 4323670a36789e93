#include "core/command_line.h"

#include <gtest/gtest.h>

#include <string>

namespace talvor {
namespace {

struct TailCase {
  std::string tail;
  CommandAction action;
  std::string message;
};

void PrintTo(const TailCase& c, std::ostream* os) {
  *os << '"' << c.tail << '"';
}

class ParseCommandTailTest : public testing::TestWithParam<TailCase> {};

TEST_P(ParseCommandTailTest, FindsTheActionAndTheMessage) {
  Command command = ParseCommandTail(GetParam().tail);
  EXPECT_EQ(command.action, GetParam().action);
  EXPECT_EQ(command.message, GetParam().message);
}

constexpr CommandAction kRun = CommandAction::kRun;

INSTANTIATE_TEST_SUITE_P(
    Tails, ParseCommandTailTest,
    testing::Values(
        TailCase{"", kRun, ""}, TailCase{"PI4 TEST", kRun, "PI4 TEST"},
        TailCase{"--help", CommandAction::kHelp, ""},
        TailCase{"-h", CommandAction::kHelp, ""},
        TailCase{"--version", CommandAction::kVersion, ""},
        // Only the whole tail is an option.
        TailCase{"--help ", kRun, "--help "},
        TailCase{"--help me", kRun, "--help me"},
        TailCase{"A --version", kRun, "A --version"},
        TailCase{"--helpme", kRun, "--helpme"}, TailCase{"-", kRun, "-"},
        // "--" ends the options; the spaces after it go too.
        TailCase{"-- --help", kRun, "--help"},
        TailCase{"--   PI4 TEST ", kRun, "PI4 TEST "}, TailCase{"--", kRun, ""},
        TailCase{"-- ", kRun, ""}, TailCase{"--x", kRun, "--x"},
        TailCase{"-- -- x", kRun, "-- x"}));

}  // namespace
}  // namespace talvor
