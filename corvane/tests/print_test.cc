// Whole-program runs of `corvane --print`, compared byte for byte.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/listings.h"

namespace corvane {
namespace {

struct Output {
  std::string out;
  std::string err;
  int status = -1;
};

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// A file name of the running test's own, as CTest runs tests in parallel.
std::string TestFile(const char* what) {
  std::string name =
      testing::UnitTest::GetInstance()->current_test_info()->name();
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return testing::TempDir() + "corvane_" + name + "_" +
         std::to_string(getpid()) + what;
}

// The arguments are passed through the shell, so they hold no quotes.
Output RunCorvane(const std::string& args) {
  const std::string out_path = TestFile(".out");
  const std::string err_path = TestFile(".err");
  const std::string command = std::string("'") + CORVANE_BINARY + "' " + args +
                              " >'" + out_path + "' 2>'" + err_path + "'";
  const int raw = std::system(command.c_str());
  Output output;
  output.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  output.out = ReadFile(out_path);
  output.err = ReadFile(err_path);
  return output;
}

constexpr char kReverseHeaderAndZeroWords[] =
    "FreqData                                ;Reverse DDS   JT4D   Ref "
    "250.0MHz\r\n"
    "    de  0x00, 0x00, 0x00, 0x00    ;  Tone 0  2320.0999414MHz\r\n"
    "    de  0x00, 0x00, 0x00, 0x00    ;  Tone 1  2320.0999808MHz\r\n"
    "    de  0x00, 0x00, 0x00, 0x00    ;  Tone 2  2320.1000201MHz\r\n"
    "    de  0x00, 0x00, 0x00, 0x00    ;  Tone 3  2320.1000595MHz\r\n"
    "    de  0x00, 0x00, 0x00, 0x00    ;  Tone 4  2320.1000000MHz\r\n"
    "    de  0x00, 0x00, 0x00, 0x00    ;  Tone 5  2320.0991300MHz\r\n"
    "    de  0x00, 0x00, 0x00, 0x00    ;  Tone 6  2320.0995300MHz\r\n"
    "    de  0x00, 0x00, 0x00, 0x00    ;  Tone 7  2320.0997300MHz\r\n";

constexpr char kHint[] = "Try 'corvane --help' for more information.\n";

struct PrintCase {
  const char* name;
  const char* args;
  std::string out;
  std::string err;
  int status;
};

class PrintTest : public testing::TestWithParam<PrintCase> {};

TEST_P(PrintTest, WritesExactlyThis) {
  const PrintCase& c = GetParam();
  const Output output = RunCorvane(c.args);
  EXPECT_EQ(output.out, c.out);
  EXPECT_EQ(output.err, c.err);
  EXPECT_EQ(output.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, PrintTest,
    testing::Values(
        PrintCase{"Fref300", "--print --fref 300",
                  std::string(kFref300Listing) + "\r\n",
                  "SSB Carrier, Tuning Point 2320.09873\n", 0},
        PrintCase{"EqualsForm", "--fout=2320.1 --fref=300 --mode=D --print",
                  std::string(kFref300Listing) + "\r\n",
                  "SSB Carrier, Tuning Point 2320.09873\n", 0},
        PrintCase{"Default", "--print --config direct",
                  std::string(kDefaultListing) + "\r\n",
                  "Warning: Ref too low, check values\n"
                  "SSB Carrier, Tuning Point 2320.09873\n",
                  0},
        PrintCase{"Reverse", "--print --config reverse",
                  kReverseHeaderAndZeroWords,
                  "Warning: Not Possible, check values\n"
                  "corvane: Reverse DDS is not possible here; lower the Master "
                  "Reference (step 8, resolution: Division by zero)\n",
                  1},
        PrintCase{"MultZero", "--print --mult 0", "",
                  "corvane: RF Multiplication is 0; enter the multiplication "
                  "factor (step 3, fout-per-mult: Division by zero)\n",
                  1},
        PrintCase{"TypedMode", "--print --mode Q", "",
                  "corvane: Pick a JT4 submode or PI4 from the list (step 5, "
                  "tone-plan: No submode selected)\n",
                  1},
        PrintCase{"UnknownOption", "--print --bogus 1", "",
                  std::string("corvane: unknown option '--bogus'\n") + kHint,
                  2},
        PrintCase{"MissingValue", "--print --fout", "",
                  std::string("corvane: missing value for '--fout'\n") + kHint,
                  2},
        PrintCase{
            "FlagWithValue", "--print --ref800=1", "",
            std::string("corvane: no value allowed for '--ref800'\n") + kHint,
            2},
        PrintCase{"StrayArgument", "--print 300", "",
                  std::string("corvane: unexpected argument '300'\n") + kHint,
                  2},
        PrintCase{"Version", "--version", "corvane 1.00\n", "", 0}),
    [](const testing::TestParamInfo<PrintCase>& info) {
      return info.param.name;
    });

TEST(PrintTest, TicksRef800AndPicksTheSubmodeByItsText) {
  // Submode G around the 800 Hz reference: no warning, and the carrier
  // point moves with the reference tone.
  const Output output = RunCorvane("--print --fref 300 --mode G --ref800");
  EXPECT_EQ(output.status, 0);
  EXPECT_EQ(output.err, "SSB Carrier, Tuning Point 2320.0992\n");
  EXPECT_NE(output.out.find(";Direct Freq Gen   JT4G   Ref 300.0MHz\r\n"),
            std::string::npos);
}

TEST(PrintTest, HelpGoesToStandardOutput) {
  const Output output = RunCorvane("--help");
  EXPECT_EQ(output.status, 0);
  EXPECT_EQ(output.out.rfind("Usage: corvane --print", 0), 0u);
  EXPECT_EQ(output.err, "");
}

TEST(PrintTest, WithoutPrintShowsUsageAsAnError) {
  // A value that looks like --print does not count as the option.
  const Output output = RunCorvane("--fout --print");
  EXPECT_EQ(output.status, 2);
  EXPECT_EQ(output.out, "");
  EXPECT_EQ(output.err.rfind("Usage: corvane --print", 0), 0u);
}

}  // namespace
}  // namespace corvane
