// Whole-program runs of `corvane --print`, compared byte for byte.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/print_cases.h"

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

class PrintTest : public testing::TestWithParam<PrintCase> {};

TEST_P(PrintTest, WritesExactlyThis) {
  const PrintCase& c = GetParam();
  const Output output = RunCorvane(c.args);
  EXPECT_EQ(output.out, c.out);
  EXPECT_EQ(output.err, c.err);
  EXPECT_EQ(output.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(CommandLines, PrintTest,
                         testing::ValuesIn(PrintCases()),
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
