// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-program runs of `corvane --print`: what it writes to each stream
// and the exit status a script goes by.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "corvane/tests/print_cases.h"
#include "corvane/tests/run_corvane.h"
#include "shared/testing/child_state.h"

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

// --output FILE: the output goes to the file, replaced in one step with
// its mode kept (PowerShell's > would write UTF-16); a failed run or a
// folder that cannot be written leaves everything as it was.
class OutputFileTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing::TempDir() + "corvane_output_" + std::to_string(getpid());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // The names in the folder, to see that no temporary file stays.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      names.push_back(entry.path().filename().string());
    }
    std::ranges::sort(names);
    return names;
  }

  std::string folder_;
};

TEST_F(OutputFileTest, WritesTheFormatToTheFileKeepingItsMode) {
  const std::string path = folder_ + "/tones.inc";
  std::ofstream(path) << "old";
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  ASSERT_EQ(symlink("tones.inc", (folder_ + "/link.inc").c_str()), 0);
  const std::vector<std::string> args = {"--print", "--fref", "300", "--format",
                                         "asm"};
  const CorvaneRun to_stdout = RunCorvane(args);
  std::vector<std::string> with_file = args;
  with_file.insert(with_file.end(), {"--output", folder_ + "/link.inc"});
  const CorvaneRun run = RunCorvane(with_file);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, to_stdout.err);
  EXPECT_EQ(ReadFile(path), to_stdout.out);
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_TRUE(std::filesystem::is_symlink(folder_ + "/link.inc"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"link.inc", "tones.inc"}));

  // A new file gets the mode the umask allows, and --output= works too.
  const CorvaneRun fresh = RunCorvane(
      {"--print", "--fref", "300", "--output=" + folder_ + "/new.lst"});
  EXPECT_EQ(fresh.status, 0) << fresh.err;
  EXPECT_EQ(ReadFile(folder_ + "/new.lst"),
            std::string(kFref300Listing) + "\r\n");
  const mode_t mask = umask(0);
  umask(mask);
  ASSERT_EQ(stat((folder_ + "/new.lst").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0666u & ~mask);
}

TEST_F(OutputFileTest, AFailedRunOrAnUnwritableFolderLeavesAllAsItWas) {
  const std::string path = folder_ + "/tones.inc";
  std::ofstream(path) << "old";
  const CorvaneRun failed =
      RunCorvane({"--print", "--config", "reverse", "--output", path});
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.out, "");
  EXPECT_NE(failed.err.find("corvane: " + path +
                            " left as it was, as the run failed\n"),
            std::string::npos)
      << failed.err;
  EXPECT_EQ(ReadFile(path), "old");

  const std::string nowhere = folder_ + "/no such folder/tones.inc";
  const CorvaneRun unwritable =
      RunCorvane({"--print", "--fref", "300", "--output", nowhere});
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_EQ(unwritable.err, "corvane: cannot write " + nowhere +
                                ": the folder " + folder_ +
                                "/no such folder does not exist\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"tones.inc"});

  EXPECT_EQ(RunCorvane({"--print", "--output", ""}).status, 2);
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
  // Once the first page is read, the filler fills the pipe again: the
  // reader pauses there until corvane waits in poll for room.
  bool paused = false, waited = false;
  settings.on_output = [&](pid_t child, std::string_view output) {
    if (paused || output.size() < filler.size() - 4096) return;
    paused = true;
    waited = test_support::AwaitBlockedInPoll(child);
  };
  const CorvaneRun run = RunCorvane({"--print", "--fref", "300"}, settings);
  if (run.status == 125) GTEST_SKIP() << "no pipe size to set here";
  EXPECT_TRUE(waited) << "corvane never waited for room in its output";
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.out.starts_with(filler));
  EXPECT_NE(run.out.find(";Direct Freq Gen", filler.size()), std::string::npos);
}

}  // namespace
}  // namespace corvane
