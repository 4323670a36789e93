#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "tests/message_run_check.h"
#include "tests/run_program_windows.h"

namespace talvor {
namespace {

RunOptions Options(std::wstring command_line,
                   std::optional<std::string> input = std::nullopt) {
  RunOptions options;
  options.command_line = std::move(command_line);
  options.input = std::move(input);
  return options;
}

class WindowsProgramTest : public testing::Test {
 protected:
  std::wstring FilePath() const { return folder_.path + L"\\PI4SYMBS.INC"; }
  RunResult Run(const RunOptions& options) {
    return RunTalvor(folder_.path, options);
  }
  std::vector<std::wstring> OnlyTheFile() const { return {L"PI4SYMBS.INC"}; }
  TempFolder folder_;
};

struct Pi4TestCase {
  std::string name;
  std::wstring command_line;
  std::optional<std::string> input;
  std::string prompt_line;  // empty when the tail is the message
};

void PrintTo(const Pi4TestCase& c, std::ostream* os) { *os << c.name; }

class Pi4TestRunTest : public WindowsProgramTest,
                       public testing::WithParamInterface<Pi4TestCase> {};

// Every way of giving the message "PI4 TEST" must give the same report
// and the same file, byte for byte, without waiting for a key.
TEST_P(Pi4TestRunTest, GivesTheWholeReportAndFile) {
  const Pi4TestCase& c = GetParam();
  RunResult result = Run(Options(c.command_line, c.input));
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.output,
            ExpectedReport(c.prompt_line + kPi4TestMessageLines, kNotice));
  EXPECT_EQ(ReadFile(FilePath()), kPi4TestFile);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(ListFolder(folder_.path), OnlyTheFile());
}

INSTANTIATE_TEST_SUITE_P(
    Invocations, Pi4TestRunTest,
    testing::Values(
        Pi4TestCase{"Tail", L"talvor PI4 TEST", {}, ""},
        Pi4TestCase{"QuotedPathAndSpaces",
                    L"\"C:\\Beacon tools\\talvor.exe\"   PI4 TEST",
                    {},
                    ""},
        Pi4TestCase{"QuotedNameWithoutSpace", L"\"talvor\"PI4 TEST", {}, ""},
        Pi4TestCase{"TypedWithBackspaceAndCrLf", L"talvor",
                    "PI4 TESX\bT\x1b[D\r\nignored\r\n",
                    "Message    PI4 TEST\r\n"},
        Pi4TestCase{"SpacesOnlyTailPrompts", L"talvor.exe    ", "PI4 TEST",
                    "Message    PI4 TEST\r\n"}),
    [](const auto& info) { return info.param.name; });

struct MessageCase {
  std::string name;
  std::wstring command_line;
  std::optional<std::string> input;
  std::string head;  // what follows the banner
};

void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class MessageRunTest : public WindowsProgramTest,
                       public testing::WithParamInterface<MessageCase> {};

TEST_P(MessageRunTest, ShowsPackedValueAndDecodedMessage) {
  const MessageCase& c = GetParam();
  RunResult result = Run(Options(c.command_line, c.input));
  ExpectMessageRun(result, c.head, ReadFile(FilePath()));
}

INSTANTIATE_TEST_SUITE_P(
    Messages, MessageRunTest,
    testing::Values(
        MessageCase{"EmptyInputUsesDefault",
                    L"talvor",
                    {},
                    std::string("Message    \r\n") + kDefaultMessageLines},
        MessageCase{"TypedSpacesAreUsed", L"talvor", "        \r\n",
                    std::string("Message            \r\n") + kEightSpacesLines},
        MessageCase{"QuotesBelongToTheMessage",
                    L"talvor \"PI4 TEST\"",
                    {},
                    kQuotedPi4TestLines},
        // One character of the ANSI code page, whatever that page is.
        MessageCase{"AccentedLetterIsOneCharacter",
                    L"talvor \u00e9ABCDEFGHI",
                    {},
                    kAccentedLetterLines},
        MessageCase{"AllZeros", L"talvor 00000000", {}, AllZerosLines()}),
    [](const auto& info) { return info.param.name; });

TEST_F(WindowsProgramTest, ReplacesALongerFile) {
  WriteFile(FilePath(), std::string(1000, 'x'));
  RunResult result = Run(Options(L"talvor PI4 TEST"));
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(ReadFile(FilePath()), kPi4TestFile);
  EXPECT_EQ(ListFolder(folder_.path), OnlyTheFile());
}

// A read-only file is reported in place of the closing notice, kept
// whole, and the run exits 1 with no temporary file left behind.
TEST_F(WindowsProgramTest, ReadOnlyFileIsLeftUntouchedAndReported) {
  const std::string old_content = "    ; keep me\r\n";
  WriteFile(FilePath(), old_content);
  ASSERT_TRUE(SetFileAttributesW(FilePath().c_str(), FILE_ATTRIBUTE_READONLY));
  RunResult result = Run(Options(L"talvor PI4 TEST"));
  EXPECT_EQ(result.output,
            ExpectedReport(kPi4TestMessageLines,
                           std::string(kWriteFailed) + std::strerror(EACCES)));
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(ReadFile(FilePath()), old_content);
  EXPECT_EQ(ListFolder(folder_.path), OnlyTheFile());
}

TEST_F(WindowsProgramTest, NoStandardInputIsReportedAndWritesNothing) {
  RunOptions options = Options(L"talvor");
  options.input_closed = true;
  RunResult result = Run(options);
  EXPECT_EQ(result.output,
            std::string(kBanner) + "Message    \r\n" +
                "Could not read the message: " + std::strerror(EBADF) + "\r\n");
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_TRUE(ListFolder(folder_.path).empty());
}

}  // namespace
}  // namespace talvor
