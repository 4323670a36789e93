#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/message_run_check.h"
#include "tests/run_program.h"

namespace talvor {
namespace {

RunOptions Options(std::vector<std::string> args,
                   std::optional<std::string> input = std::nullopt) {
  RunOptions options;
  options.args = std::move(args);
  options.input = std::move(input);
  return options;
}

class ProgramTest : public testing::Test {
 protected:
  std::string FilePath() const { return folder_.path + "/PI4SYMBS.INC"; }
  RunResult Run(const RunOptions& options) {
    return RunTalvor(folder_.path, options);
  }
  TempFolder folder_;
};

struct Pi4TestCase {
  std::string name;
  std::vector<std::string> args;
  std::optional<std::string> input;
  std::string prompt_line;  // empty when the tail is the message
};

void PrintTo(const Pi4TestCase& c, std::ostream* os) { *os << c.name; }

class Pi4TestRunTest : public ProgramTest,
                       public testing::WithParamInterface<Pi4TestCase> {};

// Every way of giving the message "PI4 TEST" must give the same report
// and the same file, byte for byte, without waiting for a key.
TEST_P(Pi4TestRunTest, GivesTheWholeReportAndFile) {
  const Pi4TestCase& c = GetParam();
  RunResult result = Run(Options(c.args, c.input));
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.output,
            ExpectedReport(c.prompt_line + kPi4TestMessageLines, kNotice));
  EXPECT_EQ(ReadFile(FilePath()), kPi4TestFile);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(ListFolder(folder_.path), std::vector<std::string>{"PI4SYMBS.INC"});
}

INSTANTIATE_TEST_SUITE_P(
    Invocations, Pi4TestRunTest,
    testing::Values(Pi4TestCase{"TwoArguments", {"PI4", "TEST"}, {}, ""},
                    Pi4TestCase{"OneArgument", {"PI4 TEST"}, {}, ""},
                    Pi4TestCase{
                        "LeadingSpacesDropped", {"  ", "PI4 TEST"}, {}, ""},
                    Pi4TestCase{"TypedWithBackspaceAndCr",
                                {},
                                "PI4 TESX\x7fT\x1b[D\r\nignored\n",
                                "Message    PI4 TEST\r\n"},
                    Pi4TestCase{"SpacesOnlyTailPrompts",
                                {" ", " "},
                                "PI4 TEST",
                                "Message    PI4 TEST\r\n"}),
    [](const auto& info) { return info.param.name; });

struct MessageCase {
  std::string name;
  std::vector<std::string> args;
  std::optional<std::string> input;
  std::string head;  // what follows the banner
};

void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class MessageRunTest : public ProgramTest,
                       public testing::WithParamInterface<MessageCase> {};

TEST_P(MessageRunTest, ShowsPackedValueAndDecodedMessage) {
  const MessageCase& c = GetParam();
  RunResult result = Run(Options(c.args, c.input));
  ExpectMessageRun(result, c.head, ReadFile(FilePath()));
}

INSTANTIATE_TEST_SUITE_P(
    Messages, MessageRunTest,
    testing::Values(
        MessageCase{"EmptyLineUsesDefault",
                    {},
                    "\n",
                    std::string("Message    \r\n") + kDefaultMessageLines},
        MessageCase{"TypedSpacesAreUsed",
                    {},
                    "        \n",
                    std::string("Message            \r\n") + kEightSpacesLines},
        MessageCase{"QuotesBelongToTheMessage",
                    {"\"PI4 TEST\""},
                    {},
                    kQuotedPi4TestLines},
        MessageCase{"AccentedLetterIsOneCharacter",
                    {"\xC3\xA9"
                     "ABCDEFGHI"},
                    {},
                    kAccentedLetterLines},
        MessageCase{"AllZeros", {"00000000"}, {}, AllZerosLines()}),
    [](const auto& info) { return info.param.name; });

TEST_F(ProgramTest, ReplacesALongerFileAndKeepsItsMode) {
  WriteFile(FilePath(), std::string(1000, 'x'));
  chmod(FilePath().c_str(), 0640);
  RunResult result = Run(Options({"PI4", "TEST"}));
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(ReadFile(FilePath()), kPi4TestFile);
  struct stat info;
  ASSERT_EQ(stat(FilePath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(ListFolder(folder_.path), std::vector<std::string>{"PI4SYMBS.INC"});
}

// A failed write reports itself in place of the closing notice and exits
// 1, leaving the old file whole and no temporary file behind.
TEST_F(ProgramTest, FailedWriteKeepsOldFileAndExitsOne) {
  const std::string old_content = "    de  0x00 ; an earlier beacon\r\n";
  WriteFile(FilePath(), old_content);
  RunOptions options = Options({"PI4", "TEST"});
  options.no_file_space = true;
  RunResult result = Run(options);
  EXPECT_EQ(result.output,
            ExpectedReport(kPi4TestMessageLines,
                           std::string(kWriteFailed) + std::strerror(EFBIG)));
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(ReadFile(FilePath()), old_content);
  EXPECT_EQ(ListFolder(folder_.path), std::vector<std::string>{"PI4SYMBS.INC"});
}

TEST_F(ProgramTest, FailedWriteLeavesNoFileWhenThereWasNone) {
  RunOptions options = Options({"PI4", "TEST"});
  options.no_file_space = true;
  RunResult result = Run(options);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_TRUE(ListFolder(folder_.path).empty());
}

// Root may write a read-only file, so as root the run happens as the
// unprivileged user, with its own copy of the program in a folder it owns.
TEST(ReadOnlyFileTest, IsLeftUntouchedAndReported) {
  TempFolder top;
  std::string folder = top.path + "/run";
  std::string binary = top.path + "/talvor";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  std::optional<uid_t> user;
  if (geteuid() == 0) {
    passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "no unprivileged user to run as";
    user = nobody->pw_uid;
    std::filesystem::copy_file(TALVOR_BINARY, binary);
    ASSERT_EQ(chmod(top.path.c_str(), 0755), 0);
    ASSERT_EQ(chown(folder.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  } else {
    binary = TALVOR_BINARY;
  }
  std::string file = folder + "/PI4SYMBS.INC";
  const std::string old_content = "    ; keep me\r\n";
  WriteFile(file, old_content);
  if (user) {
    ASSERT_EQ(chown(file.c_str(), *user, *user), 0);
  }
  ASSERT_EQ(chmod(file.c_str(), 0444), 0);

  RunOptions options = Options({"PI4", "TEST"});
  options.user = user;
  options.binary = binary;
  RunResult result = RunTalvor(folder, options);
  EXPECT_EQ(result.output,
            ExpectedReport(kPi4TestMessageLines,
                           std::string(kWriteFailed) + std::strerror(EACCES)));
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(ReadFile(file), old_content);
  EXPECT_EQ(ListFolder(folder), std::vector<std::string>{"PI4SYMBS.INC"});
}

}  // namespace
}  // namespace talvor
