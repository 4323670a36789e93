// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-program runs of `corvane --print`: what it writes to each stream
// and the exit status a script goes by.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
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
    RunSettings settings;
    settings.stdout_path = "/dev/full";
    const CorvaneRun run = RunCorvane(c.args, settings);
    EXPECT_EQ(run.status, 1) << c.args[0];
    EXPECT_EQ(run.err, c.err);
  }
}

// A standard output that does not block, whose pipe is full when corvane
// starts and whose reader pauses: the listing waits for room instead of
// failing.
TEST(PrintTest, NonBlockingOutputWaitsForRoom) {
  const std::string filler(8192, 'x');
  RunSettings settings;
  settings.set_up = [&filler] {
    // One page of pipe, filled (the write waits until the reader has
    // taken the first page), then made non-blocking.
    if (fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 4096) < 0 ||
        write(STDOUT_FILENO, filler.data(), filler.size()) !=
            static_cast<ssize_t>(filler.size())) {
      _exit(125);
    }
    fcntl(STDOUT_FILENO, F_SETFL, O_NONBLOCK);
  };
  settings.on_output = [paused = false](std::string_view) mutable {
    if (!paused) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    paused = true;
  };
  const CorvaneRun run = RunCorvane({"--print", "--fref", "300"}, settings);
  if (run.status == 125) GTEST_SKIP() << "no pipe size to set here";
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.out.starts_with(filler));
  EXPECT_NE(run.out.find(";Direct Freq Gen", filler.size()), std::string::npos);
}

}  // namespace
}  // namespace corvane
