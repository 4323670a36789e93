// SPDX-License-Identifier: GPL-3.0-or-later
// The program tests of every platform: talvor run in a temporary folder,
// its streams in pipes.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "talvor/core/command_line.h"
#include "talvor/tests/program_cases.h"

namespace talvor {
namespace {

TEST_P(Pi4TestRunTest, GivesTheWholeReportAndFile) {
  const Pi4TestCase& c = GetParam();
  RunResult result = Run(c.options);
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.output,
            ExpectedReport(c.prompt_line + kPi4TestMessageLines, kNotice));
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(ReadFile(FilePath()), kPi4TestFile);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(ListFolder(folder_.path), OnlyTheFile());
}

Process DelayedLine() { return TypedAtThePrompt("PI4 TEST\n"); }

INSTANTIATE_TEST_SUITE_P(
    Invocations, Pi4TestRunTest,
    testing::Values(Pi4TestCase{"OneArgument", Args({"PI4 TEST"}), ""},
                    // CR LF ends a line as LF does; only the first line
                    // counts.
                    Pi4TestCase{"TypedWithCrLf",
                                Typed("PI4 TEST\r\nignored\n"),
                                "Message    PI4 TEST\r\n"},
                    Pi4TestCase{"LastLineWithoutLineEnd", Typed("PI4 TEST"),
                                "Message    PI4 TEST\r\n"},
                    Pi4TestCase{"LineThatComesLater", DelayedLine(),
                                "Message    PI4 TEST\r\n"}),
    [](const auto& info) { return info.param.name; });

TEST_P(MessageRunTest, ShowsPackedValueAndDecodedMessage) {
  const MessageCase& c = GetParam();
  RunResult result = Run(c.options);
  ExpectMessageRun(result, c.head, ReadFile(FilePath()));
}

Process SpacesOnlyTail() {
  Process options = Args({"   "});
  options.input = "\n";
  return options;
}

INSTANTIATE_TEST_SUITE_P(
    Messages, MessageRunTest,
    testing::Values(
        MessageCase{"EmptyLineUsesDefault", Typed("\n"),
                    std::string("Message    \r\n") + kDefaultMessageLines},
        MessageCase{"SpacesOnlyTailPrompts", SpacesOnlyTail(),
                    std::string("Message    \r\n") + kDefaultMessageLines},
        MessageCase{"TypedSpacesAreUsed", Typed("        \n"),
                    std::string("Message            \r\n") + kEightSpacesLines},
        MessageCase{"QuotesBelongToTheMessage", Args({"\"PI4 TEST\""}),
                    kQuotedPi4TestLines},
        // One character of the ANSI code page, whatever that page is.
        MessageCase{"AccentedLetterIsOneCharacter",
                    Args({"\xC3\xA9"
                          "ABCDEFGHI"}),
                    kAccentedLetterLines},
        MessageCase{"AllZeros", Args({"00000000"}), AllZerosLines()},
        // "--" ends the options: what follows is sent, "-" as a space.
        MessageCase{"DoubleDashSendsWhatFollows", Args({"--", "--help"}),
                    " 4228732062712 \r\nPacked message    '  HELP  '\r\n"},
        MessageCase{"OptionWordInsideATailIsText", Args({"A", "--version"}),
                    " 1255478788990 \r\nPacked message    'A   VERS'\r\n"},
        // The longest line a pipe may give; the prompt keeps 10000
        // characters of it.
        MessageCase{"LongestLine",
                    Typed(std::string(MaxInputLineBytes, 'A') + "\n"),
                    "Message    " + std::string(10000, 'A') +
                        "\r\n 1175078956350 \r\n"
                        "Packed message    'AAAAAAAA'\r\n"}),
    [](const auto& info) { return info.param.name; });

// The same words on every system for a folder that is not there (on
// Windows talvor.exe said "Not a directory").
TEST_F(ProgramTest, SaysThatTheFolderDoesNotExist) {
#ifdef _WIN32
  const std::vector<std::string> names = {"gone/BEACON.INC",
                                          "gone\\BEACON.INC"};
#else
  const std::vector<std::string> names = {"gone/BEACON.INC"};
#endif
  for (const std::string& name : names) {
    RunResult result = Run(Args({"--output", name, "PI4", "TEST"}));
    EXPECT_EQ(result.exit_status, 1) << name;
    EXPECT_NE(result.output.find("Could not write " + name +
                                 ": the folder gone does not exist"),
              std::string::npos)
        << result.output;
    EXPECT_TRUE(ListFolder(folder_.path).empty());
  }
}

struct PipedLineCase {
  std::string name;
  std::vector<std::string> options;  // before the message
  std::string text;                  // the message, without a line end
};

void PrintTo(const PipedLineCase& c, std::ostream* os) { *os << c.name; }

class PipedLineTest : public ProgramTest,
                      public testing::WithParamInterface<PipedLineCase> {};

// A line from a pipe or a file is sent by the command line's rules:
// control characters are sent as spaces with a note in PI4 and refused
// in JT4, and DEL, Ctrl+H and escape sequences are no editing keys there.
// So the same text piped or as an argument makes the same file, the same
// notes and the same exit status.
TEST_P(PipedLineTest, FollowsTheCommandLinesRules) {
  const PipedLineCase& c = GetParam();
  std::vector<std::string> words = c.options;
  words.push_back("--");
  words.push_back(c.text);
  const RunResult given = Run(Args(words));
  TempFolder piped_folder;
  Process piped = Args(c.options);
  piped.input = c.text + "\n";
  const RunResult typed = RunTalvor(piped_folder.path, piped);
  ASSERT_FALSE(given.timed_out || typed.timed_out);
  EXPECT_EQ(typed.exit_status, given.exit_status);
  EXPECT_EQ(typed.errors, given.errors);
  EXPECT_NE(given.errors, "");  // each case is one a note or refusal is for
  const std::vector<std::string> names = ListFolder(folder_.path);
  EXPECT_EQ(ListFolder(piped_folder.path), names);
  for (const std::string& name : names) {
    EXPECT_EQ(ReadFile(piped_folder.path / name), ReadFile(folder_.path / name));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PipedLineTest,
    testing::Values(
        PipedLineCase{"Pi4Tab", {}, "PI4\tTEST"},
        PipedLineCase{"Pi4CrInside", {}, "PI4\rTEST"},
        PipedLineCase{"Pi4DeleteAndBackspace", {}, "PI4 TESX\x7f\bT"},
        PipedLineCase{"Pi4EscapeSequence", {}, "PI4\x1b[DTEST"},
        PipedLineCase{"Jt4Tab", {"--mode", "jt4"}, "CQ\tDL0ABC JO62"},
        PipedLineCase{"Jt4Backspace", {"--mode", "jt4"}, "CQ DL0ABCX\b JO62"},
        PipedLineCase{"Jt4EscapeSequence", {"--mode", "jt4"},
                      "CQ DL0ABC\x1b[D JO62"}),
    [](const auto& info) { return info.param.name; });

// A NUL cannot be an argument; piped, it is a character like any other.
TEST_F(ProgramTest, PipedNulIsSentAsASpaceWithTheNote) {
  RunResult result = Run(Typed(std::string("PI4\0TEST\n", 9)));
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.errors,
            "Sent as 'PI4 TEST': characters other than 0-9, A-Z, space and / "
            "are sent as spaces\n");
  EXPECT_EQ(ReadFile(FilePath()), kPi4TestFile);
}

struct NoMessageCase {
  std::string name;
  Process options;
  std::string reason;
};

void PrintTo(const NoMessageCase& c, std::ostream* os) { *os << c.name; }

class NoMessageTest : public ProgramTest,
                      public testing::WithParamInterface<NoMessageCase> {};

// Input that gives no line is no message: the default message must not
// go on the air as if it had been typed, and the old file stays.
TEST_P(NoMessageTest, FailsAndKeepsTheOldFile) {
  const NoMessageCase& c = GetParam();
  WriteFile(FilePath(), kOldContent);
  RunResult result = Run(c.options);
  ASSERT_FALSE(result.timed_out);
  const std::string line = "Could not read the message: " + c.reason;
  EXPECT_EQ(result.output,
            std::string(kBanner) + "Message    \r\n" + line + "\r\n");
  EXPECT_EQ(result.errors, line + "\n");
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(ReadFile(FilePath()), kOldContent);
  EXPECT_EQ(ListFolder(folder_.path), OnlyTheFile());
}

Process ClosedInput() {
  Process options = Talvor();
#ifdef _WIN32
  options.input_closed = true;
#else
  options.set_up = set_up::CloseStandardInput();
#endif
  return options;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, NoMessageTest,
    testing::Values(
        NoMessageCase{"NullDevice", Talvor(), "end of input"},
        NoMessageCase{"EmptyPipe", Typed(""), "end of input"},
        NoMessageCase{"Closed", ClosedInput(), std::strerror(EBADF)},
        NoMessageCase{"LineTooLong",
                      Typed(std::string(MaxInputLineBytes + 1, 'A') + "\n"),
                      "line too long"},
        // As from /dev/zero: no line end ever comes.
        NoMessageCase{"EndlessZeros",
                      Typed(std::string(MaxInputLineBytes + 5000, '\0')),
                      "line too long"}),
    [](const auto& info) { return info.param.name; });

struct OptionCase {
  std::string name;
  std::vector<std::string> args;
  std::string output_start;
  bool whole = false;  // the output is exactly `output_start`
};

void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

class OptionTest : public ProgramTest,
                   public testing::WithParamInterface<OptionCase> {};

// An option that is the whole tail answers and writes nothing.
TEST_P(OptionTest, AnswersAndWritesNothing) {
  const OptionCase& c = GetParam();
  WriteFile(FilePath(), kOldContent);
  RunResult result = Run(Args(c.args));
  ASSERT_FALSE(result.timed_out);
  EXPECT_TRUE(result.output.starts_with(c.output_start)) << result.output;
  if (c.whole) {
    EXPECT_EQ(result.output, c.output_start);
  }
  EXPECT_EQ(result.output.find("Generate PI4"), std::string::npos);
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(ReadFile(FilePath()), kOldContent);
  EXPECT_EQ(ListFolder(folder_.path), OnlyTheFile());
}

INSTANTIATE_TEST_SUITE_P(
    Options, OptionTest,
    testing::Values(OptionCase{"Help", {"--help"}, "Usage: talvor "},
                    OptionCase{"ShortHelp", {"-h"}, "Usage: talvor "},
                    OptionCase{
                        "Version", {"--version"}, "talvor 1.00\r\n", true}),
    [](const auto& info) { return info.param.name; });

struct OutputCase {
  std::string name;
  std::vector<std::string> args;
  std::string file;   // the one file the run leaves; none for a usage error
  std::string holds;  // text the file holds, or the usage error's line
  std::string errors = "";  // standard error of a run that writes the file
};

void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

class OutputTest : public ProgramTest,
                   public testing::WithParamInterface<OutputCase> {};

// The options choose the file and its format, and the closing line names
// the file written; a mistake in them writes nothing and exits 2.
TEST_P(OutputTest, WritesTheChosenFileOrNothing) {
  const OutputCase& c = GetParam();
  RunResult result = Run(Args(c.args));
  ASSERT_FALSE(result.timed_out);
  if (c.file.empty()) {
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, "talvor: " + c.holds +
                                 "\nTry 'talvor --help' for more "
                                 "information.\n");
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_TRUE(ListFolder(folder_.path).empty());
    return;
  }
  EXPECT_TRUE(result.output.ends_with(
      "\r\n\r\nSymbols left justified packed four per byte in file  " + c.file +
      "\r\nAny key to finish...\r\n"))
      << result.output;
  EXPECT_EQ(result.errors, c.errors);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(ListFolder(folder_.path), std::vector<std::string>{c.file});
  EXPECT_NE(ReadFile(folder_.path / c.file).find(c.holds), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Options, OutputTest,
    testing::Values(
        OutputCase{"FormatC",
                   {"--format", "c", "PI4 TEST"},
                   "pi4_symbols.h",
                   "static const uint8_t pi4_symbol_bytes[37]"},
        OutputCase{"FormatHexWithEquals",
                   {"--format=hex", "PI4", "TEST"},
                   "pi4_symbols.hex",
                   ":10000000AC374664121ABC3F"},
        OutputCase{"FormatPic16HexAtTheEeprom",
                   {"--format", "pic16-hex", "PI4 TEST"},
                   "pi4_symbols_pic16.hex",
                   ":020000040000FA\r\n"
                   ":10420000AC0037004600640012001A00BC003F00FA\r\n"},
        OutputCase{"FormatJson",
                   {"--format", "json", "PI4 TEST"},
                   "pi4_symbols.json",
                   "\"packed_value\": 2914980037877,"},
        OutputCase{"FormatFromUpperCaseExtension",
                   {"--output", "BEACON.JSON", "PI4 TEST"},
                   "BEACON.JSON",
                   "\"message\": \"PI4 TEST\""},
        OutputCase{"UnknownExtensionIsInclude",
                   {"--output", "beacon.asm", "PI4 TEST"},
                   "beacon.asm",
                   kPi4TestFile},
        OutputCase{"HexAtAnAddress",
                   {"--output", "e.hex", "--address", "0x4200", "PI4 TEST"},
                   "e.hex",
                   ":10420000AC374664121ABC3F"},
        OutputCase{"DoubleDashEndsOptions",
                   {"--format", "json", "--", "--x"},
                   "pi4_symbols.json",
                   "\"message\": \"  X     \"",
                   "Sent as '  X     ': characters other than 0-9, A-Z, space "
                   "and / are sent as spaces\n"},
        OutputCase{"BadFormat",
                   {"--format", "pdf", "PI4"},
                   "",
                   "--format must be inc, c, hex, pic16-hex or json, not "
                   "'pdf'"},
        OutputCase{"MissingValue", {"--output"}, "", "--output needs a value"},
        // No message begins with "-", which PI4 cannot send.
        OutputCase{"SingleDashFirstWordIsAnOption",
                   {"-f", "c", "PI4"},
                   "",
                   "unknown option '-f'"},
        // An empty value is no value, not a reason to take the next word.
        OutputCase{"EmptyOutputValue",
                   {"--output", "", "PI4", "TEST"},
                   "",
                   "--output needs a value"},
        OutputCase{"EmptyFormatValue",
                   {"--format", "", "PI4"},
                   "",
                   "--format needs a value"},
        // A value that reaches the tail's cap may have lost its end.
        OutputCase{"OutputValueAtTheCap",
                   {"--output", std::string(4091, 'a'), "PI4"},
                   "",
                   "--output is too long"},
        OutputCase{"UnknownOption",
                   {"--format", "c", "--ouput", "x.h", "PI4"},
                   "",
                   "unknown option '--ouput'"},
        OutputCase{"MistypedFirstOption",
                   {"--fromat", "c", "PI4 TEST"},
                   "",
                   "unknown option '--fromat'"},
        OutputCase{"AddressTooHigh",
                   {"--format", "hex", "--address", "65500", "PI4"},
                   "",
                   "--address must be 0 to 65499 (0xFFDB), not '65500'"}),
    [](const auto& info) { return info.param.name; });

struct SentAsCase {
  std::string name;
  Process options;
  std::string notice;  // the line on standard error; empty for none
};

void PrintTo(const SentAsCase& c, std::ostream* os) { *os << c.name; }

class SentAsTest : public ProgramTest,
                   public testing::WithParamInterface<SentAsCase> {};

// A message that is not sent as given says what is sent, once, on
// standard error; the report and the file are as ever, and the run
// succeeds.
TEST_P(SentAsTest, SaysWhatIsSentOnStandardError) {
  const SentAsCase& c = GetParam();
  RunResult result = Run(c.options);
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.errors, c.notice.empty() ? "" : c.notice + "\n");
  EXPECT_EQ(result.output.find("Sent as"), std::string::npos);
  EXPECT_EQ(result.exit_status, 0);
}

// Quotes around the tail reach the message only where the tail is taken
// as typed.
#ifdef _WIN32
constexpr char kQuotedTailNotice[] =
    "Sent as ' PI4 TES': the quotes are part of the message; type talvor "
    "PI4 TEST";
#else
constexpr char kQuotedTailNotice[] =
    "Sent as ' PI4 TES': cut after 8 characters; characters other than 0-9, "
    "A-Z, space and / are sent as spaces";
#endif

INSTANTIATE_TEST_SUITE_P(
    Messages, SentAsTest,
    testing::Values(
        SentAsCase{"AsGiven", Args({"pi4", "test"}), ""},
        SentAsCase{"Cut", Args({"K1ABC/P9X"}),
                   "Sent as 'K1ABC/P9': cut after 8 characters"},
        SentAsCase{"OutsideTheAlphabet", Typed("ab#d\n"),
                   "Sent as 'AB D    ': characters other than 0-9, A-Z, "
                   "space and / are sent as spaces"},
        SentAsCase{"ToStandardOutput", Args({"--output", "-", "K1ABC/P9X"}),
                   "Sent as 'K1ABC/P9': cut after 8 characters"},
        SentAsCase{"QuotedTail", Args({"\"PI4 TEST\""}), kQuotedTailNotice}),
    [](const auto& info) { return info.param.name; });

// "--output -": the file's content alone, on standard output; no report,
// no file, no wait.
TEST_F(ProgramTest, OutputDashWritesTheContentOnly) {
  RunResult result = Run(Args({"--output", "-", "PI4 TEST"}));
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.output, kPi4TestFile);
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_TRUE(ListFolder(folder_.path).empty());
}

}  // namespace
}  // namespace talvor
