// SPDX-License-Identifier: GPL-3.0-or-later
#include "talvor/core/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvor {
namespace {

// Pins down how the text after the program name becomes an action, options and a message, mostly
// through tables of cases. ParseCommandTail is tested on ready-made tails for its action, its
// option values and its error texts. The two ways to get a tail are tested as well: CommandTail
// cuts it out of one wide command line, and JoinCommandTail builds it from argv. The last tests
// run JoinCommandTail and ParseCommandTail together, because the quotes that one adds must be
// understood by the other and the length cap must not change a file name.
struct TailCase {
  std::string tail;
  CommandAction action;
  std::string message;
};

// GoogleTest finds PrintTo by the namespace of its argument, so it has to stay beside the type.
// The quotes make leading and trailing spaces visible in a failure, and here those decide the
// result.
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

// Option words match whole, so "--helpme" is an error and not help. Only the first "--" is taken
// away: "-- -- x" leaves "-- x" as the message. An empty message is still a run, not a usage
// error.
INSTANTIATE_TEST_SUITE_P(
    Tails, ParseCommandTailTest,
    testing::Values(TailCase{"", kRun, ""},
                    TailCase{"PI4 TEST", kRun, "PI4 TEST"},
                    TailCase{"--help", CommandAction::kHelp, ""},
                    TailCase{"-h", CommandAction::kHelp, ""},
                    TailCase{"--version", CommandAction::kVersion, ""},
                    // A first word that begins with "-" is an option, whatever
                    // follows; a later one is part of the message.
                    TailCase{"--help ", CommandAction::kHelp, ""},
                    TailCase{"--help me", CommandAction::kHelp, ""},
                    TailCase{"A --version", kRun, "A --version"},
                    TailCase{"--helpme", CommandAction::kUsageError, ""},
                    TailCase{"-h me", CommandAction::kHelp, ""},
                    TailCase{"-f c PI4", CommandAction::kUsageError, ""},
                    TailCase{"-", CommandAction::kUsageError, ""},
                    TailCase{"A -f", kRun, "A -f"},
                    // "--" ends the options; the spaces after it go too.
                    TailCase{"-- --help", kRun, "--help"},
                    TailCase{"--   PI4 TEST ", kRun, "PI4 TEST "},
                    TailCase{"--", kRun, ""}, TailCase{"-- ", kRun, ""},
                    TailCase{"--x", CommandAction::kUsageError, ""},
                    TailCase{"-- -- x", kRun, "-- x"}));

struct OptionsCase {
  std::string tail;
  SymbolFormat format;
  std::string output;
  // Expected even where no --address is given: 0 for most formats, 0x2100 for pic16-hex. An
  // explicit 0 must stay 0 for pic16-hex too, so the parser has to tell a given zero from a
  // missing address.
  uint16_t address;
  std::string message;
};

void PrintTo(const OptionsCase& c, std::ostream* os) {
  *os << '"' << c.tail << '"';
}

class ParseOptionsTest : public testing::TestWithParam<OptionsCase> {};

TEST_P(ParseOptionsTest, FindsFormatFileAddressAndMessage) {
  const OptionsCase& c = GetParam();
  Command command = ParseCommandTail(c.tail);
  // The parser's own error text is shown when a tail that should run is refused.
  EXPECT_EQ(command.action, kRun) << command.error;
  EXPECT_EQ(command.format, c.format);
  EXPECT_EQ(command.output, c.output);
  EXPECT_EQ(command.address, c.address);
  EXPECT_EQ(command.message, c.message);
}

constexpr SymbolFormat kInc = SymbolFormat::kInclude;
constexpr SymbolFormat kC = SymbolFormat::kHeader;
constexpr SymbolFormat kHex = SymbolFormat::kIntelHex;
constexpr SymbolFormat kJson = SymbolFormat::kJson;
constexpr SymbolFormat kPic16 = SymbolFormat::kPic16Hex;

// Spaces between the options and the message are dropped, while those inside and after the message
// are kept: two spaces, then "A  B ", give "A  B ". Only the last part of a path counts for the
// extension, so "x.h/beacon" stays an include file. The highest address follows from the 37 bytes:
// 65499 + 37 = 65536, so the last byte lies at 65535, which is 0xFFFF.
INSTANTIATE_TEST_SUITE_P(
    Tails, ParseOptionsTest,
    testing::Values(
        OptionsCase{"--format c PI4 TEST", kC, "pi4_symbols.h", 0, "PI4 TEST"},
        OptionsCase{"--format=HEX  X", kHex, "pi4_symbols.hex", 0, "X"},
        OptionsCase{"--format json", kJson, "pi4_symbols.json", 0, ""},
        OptionsCase{"--format inc X", kInc, "PI4SYMBS.INC", 0, "X"},
        // The format follows the extension, in any case; an explicit
        // format wins.
        OptionsCase{"--output a/B.H X", kC, "a/B.H", 0, "X"},
        OptionsCase{"--output x.Hex X", kHex, "x.Hex", 0, "X"},
        OptionsCase{"--output x.json X", kJson, "x.json", 0, "X"},
        OptionsCase{"--output x.asm X", kInc, "x.asm", 0, "X"},
        OptionsCase{"--output x.h/beacon X", kInc, "x.h/beacon", 0, "X"},
        OptionsCase{"--output x.h --format json X", kJson, "x.h", 0, "X"},
        OptionsCase{"--output=\"my beacon.h\" X", kC, "my beacon.h", 0, "X"},
        OptionsCase{"--output \"C:\\Beacon tools\\b.hex\"  A  B ", kHex,
                    "C:\\Beacon tools\\b.hex", 0, "A  B "},
        OptionsCase{"--output - X", kInc, "-", 0, "X"},
        // Decimal and 0x hex, up to where 37 bytes end at 0xFFFF.
        OptionsCase{"--format hex --address 65499 X", kHex, "pi4_symbols.hex",
                    65499, "X"},
        OptionsCase{"--address=0x4200 --output e.hex X", kHex, "e.hex", 0x4200,
                    "X"},
        OptionsCase{"--format hex --address 0XffDB X", kHex, "pi4_symbols.hex",
                    0xFFDB, "X"},
        // A PIC16's data EEPROM by default, as a word address.
        OptionsCase{"--format PIC16-HEX X", kPic16, "pi4_symbols_pic16.hex",
                    0x2100, "X"},
        OptionsCase{"--format pic16-hex --address 0xF000 X", kPic16,
                    "pi4_symbols_pic16.hex", 0xF000, "X"},
        OptionsCase{"--format pic16-hex --address 0 --output e.hex X", kPic16,
                    "e.hex", 0, "X"},
        // "--" ends the options; a word without "-" begins the message.
        OptionsCase{"--format c -- --help", kC, "pi4_symbols.h", 0, "--help"},
        OptionsCase{"--format c A --x", kC, "pi4_symbols.h", 0, "A --x"}));

struct UsageCase {
  std::string tail;
  // Without the "talvor: " that the test puts in front.
  std::string error;
};

void PrintTo(const UsageCase& c, std::ostream* os) {
  *os << '"' << c.tail << '"';
}

class UsageErrorTest : public testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrorTest, NamesWhatIsWrong) {
  Command command = ParseCommandTail(GetParam().tail);
  EXPECT_EQ(command.action, CommandAction::kUsageError);
  EXPECT_EQ(command.error, "talvor: " + GetParam().error);
}

// "--output= X" must not take X as its value, since the space ends the empty one. The address
// 65500 is the first refused: 37 bytes from there would end at 65536, one past 0xFFFF. The twenty
// nines do not fit in 64 bits, so a conversion that wrapped round could let them pass as a valid
// address. An address without a hex format is refused rather than ignored.
INSTANTIATE_TEST_SUITE_P(
    Tails, UsageErrorTest,
    testing::Values(
        UsageCase{"--format pdf X",
                  "--format must be inc, c, hex, pic16-hex or json, not "
                  "'pdf'"},
        UsageCase{"--format", "--format needs a value"},
        UsageCase{"--output= X", "--output needs a value"},
        UsageCase{"--fromat c PI4 TEST", "unknown option '--fromat'"},
        UsageCase{"--format c --fromat c X", "unknown option '--fromat'"},
        UsageCase{"--format c -x", "unknown option '-x'"},
        UsageCase{"--format c --format hex X", "--format is given twice"},
        UsageCase{"--output \"a b X", "unfinished quotes after --output"},
        UsageCase{"--format hex --address 65500 X",
                  "--address must be 0 to 65499 (0xFFDB), not '65500'"},
        UsageCase{"--format hex --address 0x X",
                  "--address must be 0 to 65499 (0xFFDB), not '0x'"},
        UsageCase{"--format hex --address -1 X",
                  "--address must be 0 to 65499 (0xFFDB), not '-1'"},
        UsageCase{"--format hex --address 99999999999999999999 X",
                  "--address must be 0 to 65499 (0xFFDB), not "
                  "'99999999999999999999'"},
        UsageCase{"--address 16 X", "--address is only for the hex formats"},
        UsageCase{"-f c PI4", "unknown option '-f'"},
        UsageCase{"--format pic16-hex --address 0xFFDC X",
                  "--address must be 0 to 65499 (0xFFDB), not '0xFFDC'"},
        UsageCase{"--output -",
                  "--output - needs the message on the command line"}));

// Help and version stay answers among the options.
TEST(ParseOptionsTest, HelpAndVersionAmongOptions) {
  // Help and version must be recognised after complete options as well as in first place. In
  // "--output x -h" the x is used up as the value, so -h is read as an option of its own.
  EXPECT_EQ(ParseCommandTail("--format c --help").action, CommandAction::kHelp);
  EXPECT_EQ(ParseCommandTail("--output x -h").action, CommandAction::kHelp);
  EXPECT_EQ(ParseCommandTail("--format c --version").action,
            CommandAction::kVersion);
}

struct CommandLineCase {
  // Becomes part of the GoogleTest test name, so it must be unique within its table and hold only
  // letters, digits and underscores.
  std::string name;
  std::wstring command_line;
  std::wstring tail;
};

// Prints the name because a narrow stream cannot take the wide strings.
void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.name; }

class CommandTailTest : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandTailTest, SkipsTheProgramNameAndTheSpacesAfterIt) {
  EXPECT_EQ(CommandTail(GetParam().command_line), GetParam().tail);
}

// A quoted name ends at its closing quote, and an unquoted one at the first space even if a quote
// came before: C:\a"b is the whole name in that case. Only spaces are skipped after the name, so a
// tab ends it but stays in the tail. A quote that is never closed makes everything the name and
// leaves an empty tail.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, CommandTailTest,
    testing::Values(
        CommandLineCase{"Plain", L"talvor PI4 TEST", L"PI4 TEST"},
        CommandLineCase{"InnerAndTrailingSpacesKept",
                        L"talvor.exe   PI4  TEST  ", L"PI4  TEST  "},
        CommandLineCase{"QuotedName",
                        L"\"C:\\Beacon tools\\talvor.exe\" PI4 TEST",
                        L"PI4 TEST"},
        CommandLineCase{"QuotedNameNeedsNoSpace", L"\"C:\\x y\\talvor.exe\"PI4",
                        L"PI4"},
        CommandLineCase{"QuotesOfTheTailAreKept", L"talvor \"PI4 TEST\"",
                        L"\"PI4 TEST\""},
        CommandLineCase{"UnquotedNameEndsAtSpaceDespiteQuote",
                        L"C:\\a\"b c\\talvor.exe x", L"c\\talvor.exe x"},
        CommandLineCase{"UnclosedQuoteIsAllName", L"\"C:\\talvor.exe PI4", L""},
        CommandLineCase{"ControlCharacterEndsNameAndStays", L"talvor\tPI4",
                        L"\tPI4"},
        CommandLineCase{"NameOnly", L"talvor", L""},
        CommandLineCase{"NameAndSpaces", L"\"talvor\"    ", L""},
        CommandLineCase{"Empty", L"", L""}),
    [](const auto& info) { return info.param.name; });

TEST(JoinCommandTailTest, JoinsArgumentsLikeOneCommandLine) {
  // Puts a program name in front, as argv has one, which must not show up in the result.
  auto join = [](std::vector<const char*> args) {
    args.insert(args.begin(), "talvor");
    return JoinCommandTail(static_cast<int>(args.size()), args.data());
  };
  EXPECT_EQ(join({}), "");
  EXPECT_EQ(join({"PI4", "TEST"}), "PI4 TEST");
  EXPECT_EQ(join({"PI4 TEST"}), "PI4 TEST");
  EXPECT_EQ(join({"\"PI4 TEST\""}), "\"PI4 TEST\"");
  EXPECT_EQ(join({"  ", " "}), "");
  // Joined with single spaces these give two spaces, then "A" and two more. The leading ones go,
  // and the two at the end stay: one from "A " itself and one that separates the empty argument.
  EXPECT_EQ(join({" ", "A ", ""}), "A  ");
  EXPECT_EQ(join({"", "B"}), "B");
  // An option value with a space stays one word, in quotes; a message
  // after the options does not get any.
  EXPECT_EQ(join({"--output", "my beacon.h", "PI4 TEST"}),
            "--output \"my beacon.h\" PI4 TEST");
  EXPECT_EQ(join({"--output=my beacon.h", "--format", "c", "--", "A B"}),
            "--output=\"my beacon.h\" --format c -- A B");
  // Once PI4 has begun the message, --output is plain text, so the argument after it gets no
  // quotes.
  EXPECT_EQ(join({"PI4", "--output", "a b"}), "PI4 --output a b");
}

struct ArgumentsCase {
  std::string name;
  std::vector<std::string> args;
  std::string error;
};

void PrintTo(const ArgumentsCase& c, std::ostream* os) { *os << c.name; }

class ArgumentsTest : public testing::TestWithParam<ArgumentsCase> {};

// The pointers in argv borrow from args, which the caller keeps alive until the tail has been
// built.
std::string Join(const std::vector<std::string>& args) {
  std::vector<const char*> argv = {"talvor"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  return JoinCommandTail(static_cast<int>(argv.size()), argv.data());
}

// Arguments that would name another file once joined are refused: an
// empty value, and a value that reaches the cap of the tail.
TEST_P(ArgumentsTest, RefusesWhatWouldNameAnotherFile) {
  // On failure the output shows which file would have been written instead.
  Command command = ParseCommandTail(Join(GetParam().args));
  EXPECT_EQ(command.action, CommandAction::kUsageError) << command.output;
  EXPECT_EQ(command.error, "talvor: " + GetParam().error);
}

// A plain join of "--output", "", "PI4" would let PI4 pass for the file name, and the 7 for the
// address, so an empty value has to survive joining. "--output " is 9 bytes, so a name of
// MaxTailBytes - 9 ends exactly at the cap; it is refused because it can't be told from one that
// was cut. In the quoted case the closing quote is lost to the cap, yet the error must speak of
// length, not of unfinished quotes.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ArgumentsTest,
    testing::Values(
        ArgumentsCase{"EmptyOutput",
                      {"--output", "", "PI4", "TEST"},
                      "--output needs a value"},
        ArgumentsCase{
            "EmptyFormat", {"--format", "", "PI4"}, "--format needs a value"},
        ArgumentsCase{"EmptyAddress",
                      {"--format", "hex", "--address", "", "7"},
                      "--address needs a value"},
        ArgumentsCase{"EmptyOutputWithEquals",
                      {"--output=", "X"},
                      "--output needs a value"},
        ArgumentsCase{"OutputCutByTheCap",
                      {"--output", std::string(4091, 'a'), "PI4"},
                      "--output is too long"},
        ArgumentsCase{"OutputEndingAtTheCap",
                      {"--output", std::string(MaxTailBytes - 9, 'a')},
                      "--output is too long"},
        ArgumentsCase{"QuotedOutputCutByTheCap",
                      {"--output", "a " + std::string(5000, 'b'), "X"},
                      "--output is too long"}),
    [](const auto& info) { return info.param.name; });

// Only the message may be cut: a value that ends before the cap is kept
// whole, whatever follows.
TEST(ArgumentsTest, KeepsAValueThatEndsBeforeTheCap) {
  // The 9 bytes of "--output ", the name and one space come to MaxTailBytes - 1. That leaves room
  // for a single byte of the message, which is why just one M is expected of the 5000. A name one
  // byte longer would leave no message at all.
  const std::string name(MaxTailBytes - 11, 'a');
  Command command =
      ParseCommandTail(Join({"--output", name, std::string(5000, 'M')}));
  EXPECT_EQ(command.action, CommandAction::kRun) << command.error;
  EXPECT_EQ(command.output, name);
  EXPECT_EQ(command.message, "M");
}

}  // namespace
}  // namespace talvor
