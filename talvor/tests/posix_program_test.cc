// SPDX-License-Identifier: GPL-3.0-or-later
// Program tests that only a POSIX system can set up: argument vectors,
// closed or full standard output, signals, memory limits.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "shared/testing/child_state.h"
#include "talvor/tests/program_cases.h"

namespace talvor {
namespace {

// The line comes only once talvor waits for it.
Process NonBlockingInput() {
  Process options = TypedAtThePrompt("PI4 TEST\n");
  options.set_up = set_up::NonBlockingInput();
  return options;
}

INSTANTIATE_TEST_SUITE_P(
    PosixInvocations, Pi4TestRunTest,
    testing::Values(Pi4TestCase{"TwoArguments", Args({"PI4", "TEST"}), ""},
                    Pi4TestCase{"LeadingSpacesDropped",
                                Args({"  ", " PI4 TEST"}), ""},
                    // Waited for, not taken for a failed read.
                    Pi4TestCase{"NonBlockingInput", NonBlockingInput(),
                                "Message    PI4 TEST\r\n"}),
    [](const auto& info) { return info.param.name; });

struct NotSentAsGivenCase {
  std::string name;
  std::vector<std::string> args;
  int exit_status;
  std::string errors;
};

void PrintTo(const NotSentAsGivenCase& c, std::ostream* os) { *os << c.name; }

class NotSentAsGivenTest
    : public ProgramTest,
      public testing::WithParamInterface<NotSentAsGivenCase> {};

constexpr char kJt4Takes[] =
    "; JT4 sends two calls (or CQ, QRZ, DE) and a locator or report, or up "
    "to 13 characters of 0-9, A-Z, space and + - . / ?\n";
constexpr char kTailCut[] =
    "only the first 4096 bytes of the command line are read; the words "
    "after them are not sent\n";

// A message is sent as given, or talvor says what is sent instead, or it
// refuses: a character the mode cannot send, one outside the code page
// too, is never sent as another ('?' is one of JT4's).
TEST_P(NotSentAsGivenTest, SaysSoOrRefuses) {
  const NotSentAsGivenCase& c = GetParam();
  RunResult result = Run(Args(c.args));
  EXPECT_EQ(result.exit_status, c.exit_status);
  EXPECT_EQ(result.errors, c.errors);
}

std::vector<std::string> Jt4(std::string message) {
  return {"--mode", "jt4", "--output", "-", "--", std::move(message)};
}

INSTANTIATE_TEST_SUITE_P(
    Messages, NotSentAsGivenTest,
    testing::Values(
        NotSentAsGivenCase{"Jt4Omega", Jt4("\xCE\xA9"), 1,
                           std::string("Cannot send the message: '\xCE\xA9' "
                                       "is not in JT4's alphabet") +
                               kJt4Takes},
        NotSentAsGivenCase{
            "Jt4Fullwidth",
            Jt4("\xEF\xBC\xA3\xEF\xBC\xB1 DL0ABC JO62"), 1,
            std::string("Cannot send the message: '\xEF\xBC\xA3' is not in "
                        "JT4's alphabet") +
                kJt4Takes},
        NotSentAsGivenCase{"Pi4Omega", {"--output", "-", "DL0\xCE\xA9" "ABC"}, 0,
                           "Sent as 'DL0 ABC ': characters other than 0-9, "
                           "A-Z, space and / are sent as spaces\n"},
        NotSentAsGivenCase{
            "Jt4WordsAfterTheFirst4096Bytes",
            Jt4("CQ DL0ABC JO62" + std::string(5000, ' ') + "EXTRA"), 0,
            std::string("Received as 'CQ DL0ABC JO62': ") + kTailCut},
        NotSentAsGivenCase{
            "Pi4WordsAfterTheFirst4096Bytes",
            {"--output", "-", "PI4 TEST" + std::string(5000, ' ') + "EXTRA"},
            0, std::string("Sent as 'PI4 TEST': ") + kTailCut},
        NotSentAsGivenCase{"Jt4SecondWordIsNoCall", Jt4("CQ QRZ JO62"), 0,
                           "Sent as free text 'CQ QRZ JO62': QRZ is no call, "
                           "so this is no standard message; WSJT-X's jt4code "
                           "packs it as one all the same, whose second call "
                           "a receiver shows as '......'\n"}),
    [](const auto& info) { return info.param.name; });

TEST_F(ProgramTest, ReplacesALongerFileAndKeepsItsMode) {
  WriteFile(FilePath(), std::string(1000, 'x'));
  chmod(FilePath().c_str(), 0640);
  RunResult result = Run(Args({"PI4", "TEST"}));
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(ReadFile(FilePath()), kPi4TestFile);
  struct stat info;
  ASSERT_EQ(stat(FilePath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(ListFolder(folder_.path), OnlyTheFile());
}

// Reading takes one line and leaves the rest for whoever reads next.
TEST_F(ProgramTest, ReadsOneLineOnly) {
  RunResult result = Run(Typed("PI4 TEST\nnext line\n"));
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.input_left, "next line\n");
  EXPECT_EQ(ReadFile(FilePath()), kPi4TestFile);
}

// A failed write reports itself in place of the closing notice, and on
// standard error for a script's log; it exits 1, leaving the old file
// whole and no temporary file behind.
TEST_F(ProgramTest, FailedWriteKeepsOldFileAndExitsOne) {
  WriteFile(FilePath(), kOldContent);
  Process options = Args({"PI4", "TEST"});
  options.set_up = set_up::FileSizeLimit(0, true);
  RunResult result = Run(options);
  const std::string line = kWriteFailed + std::string(std::strerror(EFBIG));
  EXPECT_EQ(result.output, ExpectedReport(kPi4TestMessageLines, line));
  EXPECT_EQ(result.errors, line + "\n");
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(ReadFile(FilePath()), kOldContent);
  EXPECT_EQ(ListFolder(folder_.path), OnlyTheFile());
}

TEST_F(ProgramTest, FailedWriteLeavesNoFileWhenThereWasNone) {
  Process options = Args({"PI4", "TEST"});
  options.set_up = set_up::FileSizeLimit(0, true);
  RunResult result = Run(options);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_TRUE(ListFolder(folder_.path).empty());
}

struct LostReportCase {
  std::string name;
  Process options;
  int error;
};

void PrintTo(const LostReportCase& c, std::ostream* os) { *os << c.name; }

class LostReportTest : public ProgramTest,
                       public testing::WithParamInterface<LostReportCase> {};

// A report that cannot be written fails the run and says so where it is
// seen; the file is written all the same, and never to standard output.
TEST_P(LostReportTest, FailsAndSaysTheFileWasWritten) {
  const LostReportCase& c = GetParam();
  RunResult result = Run(c.options);
  EXPECT_EQ(result.errors, std::string("Could not write the report: ") +
                               std::strerror(c.error) +
                               "; PI4SYMBS.INC was written\n");
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(ReadFile(FilePath()), kPi4TestFile);
  EXPECT_EQ(ListFolder(folder_.path), OnlyTheFile());
}

Process OutputTo(std::string file) {
  Process options = Args({"PI4", "TEST"});
  options.set_up = set_up::StandardOutputTo(std::move(file));
  return options;
}

Process OutputClosed() {
  Process options = Args({"PI4", "TEST"});
  options.set_up = set_up::CloseStandardOutput();
  return options;
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, LostReportTest,
    testing::Values(LostReportCase{"FullDevice", OutputTo("/dev/full"), ENOSPC},
                    LostReportCase{"Closed", OutputClosed(), EBADF}),
    [](const auto& info) { return info.param.name; });

// Ctrl+C in a terminal while talvor waits for a line from a pipe: the
// run is cancelled, and the line that comes later is not sent.
TEST_F(ProgramTest, InterruptWhileReadingCancels) {
  WriteFile(FilePath(), kOldContent);
  // The line comes only after talvor has answered the signal; one that
  // ignored it would wait for the line for ever.
  Process options = Typed("\n");
  options.on_output = [sent = false](pid_t talvor,
                                     std::string_view output) mutable {
    if (!sent && output.ends_with("Message    "))
      sent = kill(talvor, SIGINT) == 0;
  };
  options.input_when = [](std::string_view output) {
    return output.find("Cancelled") != std::string_view::npos;
  };
  RunResult result = Run(options);
  const std::string line = "Cancelled; PI4SYMBS.INC not written";
  EXPECT_EQ(result.output,
            std::string(kBanner) + "Message    \r\n" + line + "\r\n");
  EXPECT_EQ(result.errors, line + "\n");
  EXPECT_EQ(result.exit_status, 130);
  EXPECT_EQ(ReadFile(FilePath()), kOldContent);
  EXPECT_EQ(ListFolder(folder_.path), OnlyTheFile());
}

// A name for talvor's own standard output writes to the stream the shell
// opened, appending as >> asks, instead of replacing the file behind it.
class StreamNameTest : public ProgramTest,
                       public testing::WithParamInterface<std::string> {};

TEST_P(StreamNameTest, WritesToTheOpenStream) {
  TempFolder reports;
  const std::filesystem::path report = reports.path / "rep.txt";
  WriteFile(report, "earlier\n");
  Process options = Args({"--output", GetParam(), "PI4 TEST"});
  options.set_up = set_up::StandardOutputTo(report.string(), true);
  RunResult result = Run(options);
  EXPECT_EQ(result.exit_status, 0) << result.errors;
  EXPECT_EQ(ReadFile(report), "earlier\n" + std::string(kPi4TestFile));
  EXPECT_TRUE(ListFolder(folder_.path).empty());
}

INSTANTIATE_TEST_SUITE_P(Names, StreamNameTest,
                         testing::Values("/dev/stdout", "/proc/self/fd/1"));

// A standard output that does not block, while its reader pauses: the
// report (11 kB, over the pipe's 4 kB) waits for room, as standard input
// waits for a line. The reader pauses at the first output until talvor
// waits in poll for room.
TEST_F(ProgramTest, NonBlockingOutputWaitsForRoom) {
  Process options = Typed(std::string(10000, 'A') + "\n");
  options.set_up = set_up::NonBlockingSmallOutput();
  bool paused = false, waited = false;
  options.on_output = [&](pid_t child, std::string_view) {
    if (!paused) waited = test_support::AwaitBlockedInPoll(child);
    paused = true;
  };
  RunResult result = Run(options);
  if (result.exit_status == 125) GTEST_SKIP() << "no pipe size to set here";
  EXPECT_TRUE(waited) << "talvor never waited for room in its output";
  EXPECT_EQ(result.exit_status, 0) << result.errors;
  // No failure to write the report; only the note that the long line
  // was cut.
  EXPECT_EQ(result.errors, "Sent as 'AAAAAAAA': cut after 8 characters\n");
  EXPECT_TRUE(result.output.ends_with("Any key to finish...\r\n"));
}

// Arguments as large as Linux allows (with the usual 8 MiB stack) cost no
// more memory than the arguments themselves: only the message's eight
// characters are kept.
TEST_F(ProgramTest, HugeArgumentsTakeLittleMemory) {
  Process options =
      Talvor(std::vector<std::string>(14, std::string(131071, 'A')));
  RunResult result = Run(options);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_NE(result.output.find("Packed message    'AAAAAAAA'"),
            std::string::npos);
  EXPECT_LT(result.max_memory_kb, 40 * 1024);
}

}  // namespace
}  // namespace talvor
