// SPDX-License-Identifier: GPL-3.0-or-later
// corvane without a display: one line that says what to do instead, at
// once, and never Qt's abort.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvane/tests/run_corvane.h"

namespace corvane {
namespace {

constexpr char kNoDisplay[] =
    "corvane: cannot open a window (no display); use corvane --print for "
    "the listing without one\n";

struct DisplayCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::string> environment;
};

void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.name; }

class NoDisplayTest : public testing::TestWithParam<DisplayCase> {};

TEST_P(NoDisplayTest, SaysSoInOneLineAndExits1) {
  std::vector<std::string> environment = {"DISPLAY", "WAYLAND_DISPLAY",
                                          "QT_QPA_PLATFORM"};
  for (const std::string& variable : GetParam().environment) {
    environment.push_back(variable);
  }
  RunSettings settings;
  settings.environment = environment;
  const CorvaneRun run = RunCorvane(GetParam().args, settings);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, kNoDisplay);
  EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Environments, NoDisplayTest,
    testing::Values(DisplayCase{"NoneSet", {}, {}},
                    // An X server that is not there.
                    DisplayCase{"ServerGone", {}, {"DISPLAY=:7391"}},
                    // The end of the options alone still means the window.
                    DisplayCase{"EndOfOptions", {"--"}, {}}),
    [](const testing::TestParamInfo<DisplayCase>& info) {
      return info.param.name;
    });

}  // namespace
}  // namespace corvane
