// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-program runs of `corvane --print`: what it writes to each stream
// and the exit status a script goes by.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/print_cases.h"
#include "tests/run_corvane.h"

namespace corvane {
namespace {

class PrintTest : public testing::TestWithParam<PrintCase> {};

TEST_P(PrintTest, WritesExactlyThis) {
  const PrintCase& c = GetParam();
  const CorvaneRun run = RunCorvane(c.args);
  if (c.out) {
    EXPECT_EQ(run.out, *c.out);
  }
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(run.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(ExitStatuses, PrintTest,
                         testing::ValuesIn(ExitStatusCases()),
                         [](const testing::TestParamInfo<PrintCase>& info) {
                           return info.param.name;
                         });

INSTANTIATE_TEST_SUITE_P(ListValues, PrintTest,
                         testing::ValuesIn(ListValueCases()),
                         [](const testing::TestParamInfo<PrintCase>& info) {
                           return info.param.name;
                         });

INSTANTIATE_TEST_SUITE_P(UsageErrors, PrintTest,
                         testing::ValuesIn(UsageErrorCases()),
                         [](const testing::TestParamInfo<PrintCase>& info) {
                           return info.param.name;
                         });

TEST(PrintTest, TicksRef800AndPicksTheSubmodeByItsText) {
  // Submode G around the 800 Hz reference: no warning, and the carrier
  // point moves with the reference tone.
  const CorvaneRun run =
      RunCorvane({"--print", "--fref", "300", "--mode", "g", "--ref800"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "SSB Carrier, Tuning Point 2320.0992\n");
  EXPECT_NE(run.out.find(";Direct Freq Gen   JT4G   Ref 300.0MHz\r\n"),
            std::string::npos);
}

TEST(PrintTest, HelpGoesToStandardOutput) {
  const CorvaneRun run = RunCorvane({"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("Usage: corvane --print", 0), 0u);
  EXPECT_EQ(run.err, "");
}

TEST(PrintTest, OutputThatCannotBeWrittenFails) {
  struct Case {
    std::vector<std::string> args;
    const char* err;
  };
  for (const Case& c : {
           Case{{"--help"},
                "corvane: cannot write the help to standard "
                "output\n"},
           Case{{"--version"},
                "corvane: cannot write the version to "
                "standard output\n"},
           Case{{"--print", "--fref", "300"},
                "corvane: cannot write the output to standard output\n"},
       }) {
    const CorvaneRun run =
        RunCorvane(c.args, {.environment = {}, .stdout_path = "/dev/full"});
    EXPECT_EQ(run.status, 1) << c.args[0];
    EXPECT_EQ(run.err, c.err);
  }
}

}  // namespace
}  // namespace corvane
