// `corvane --print` with hostile values in every numeric field: whatever
// the text, the run either completes with a whole listing or reports the
// step that failed, and never prints a listing that only looks complete.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "tests/listing_shape.h"

namespace corvane {
namespace {

struct Output {
  std::string out;
  std::string err;
  int status = -1;  // -1 when killed by a signal
};

bool operator==(const Output& a, const Output& b) {
  return a.out == b.out && a.err == b.err && a.status == b.status;
}

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return text;
}

int TempFile() {
  std::string name = testing::TempDir() + "corvane_fault_XXXXXX";
  int fd = mkstemp(name.data());
  unlink(name.c_str());
  return fd;
}

// Runs corvane with exactly these arguments, no shell in between, so that
// an empty value or a very long one arrives as it is.
Output RunCorvane(const std::vector<std::string>& args) {
  const int out = TempFile(), err = TempFile();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
    std::vector<char*> argv = {const_cast<char*>(CORVANE_BINARY)};
    for (const std::string& a : args)
      argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int raw = 0;
  waitpid(pid, &raw, 0);
  Output output;
  output.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  output.out = ReadAll(out);
  output.err = ReadAll(err);
  return output;
}

struct FieldCase {
  const char* name;
  const char* option;
  int reading_step;  // the step of the run that reads the field
};

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.option; }

class PrintFaultTest : public testing::TestWithParam<FieldCase> {};

// A complete run prints the whole listing and its closing CR LF and the
// carrier point; a failed one only lines of the shape, the failure last.
void ExpectCompleteOrReportedFailure(const Output& output,
                                     const std::string& value) {
  SCOPED_TRACE("value '" + value.substr(0, 20) + "'");
  std::string_view out = output.out;
  if (output.status == 0) {
    ASSERT_TRUE(out.ends_with("\r\n"));
    out.remove_suffix(2);
    EXPECT_EQ(shape::ListingProgress(out, "Direct Freq Gen", "D"), 9)
        << output.out;
    const size_t point = output.err.rfind("SSB Carrier, Tuning Point ");
    ASSERT_NE(point, std::string::npos) << output.err;
    std::string_view number = std::string_view(output.err).substr(point + 26);
    EXPECT_TRUE(shape::TakeNumber(number, 1, 1, 6) && number == "\n")
        << output.err;
    EXPECT_EQ(output.err.find("failed"), std::string::npos);
    return;
  }
  ASSERT_EQ(output.status, 1) << output.err;
  const int progress = shape::ListingProgress(out, "Direct Freq Gen", "D");
  EXPECT_TRUE(out.empty() || (progress >= 0 && progress <= 9)) << output.out;
  const size_t line = output.err.rfind(" (step ");
  ASSERT_NE(line, std::string::npos) << output.err;
  EXPECT_TRUE(output.err.ends_with("Division by zero)\n") ||
              output.err.ends_with("Overflow)\n") ||
              output.err.ends_with("Invalid operation (zero divided by "
                                   "zero))\n"))
      << output.err;
  EXPECT_EQ(output.err.find("SSB Carrier"), std::string::npos);
}

TEST_P(PrintFaultTest, EveryValueCompletesOrFailsVisibly) {
  const FieldCase& c = GetParam();
  const std::string digits(10000, '7');
  auto run = [&](const std::string& value) {
    return RunCorvane({"--print", "--fref", "300", c.option, value});
  };
  std::vector<std::pair<std::string, Output>> runs;
  for (std::string value :
       {std::string("0"), std::string("-5"), std::string("1e308"),
        std::string("1e309"), std::string("abc"), std::string(), digits}) {
    runs.emplace_back(value, run(value));
    ExpectCompleteOrReportedFailure(runs.back().second, value);
  }
  const Output& zero = runs[0].second;
  const Output& overflow = runs[3].second;
  // Text that is no number, and no text at all, read as 0.
  EXPECT_EQ(runs[4].second, zero);
  EXPECT_EQ(runs[5].second, zero);
  // Beyond the range of a double the run stops where the field is read,
  // however many digits it takes to get there.
  EXPECT_EQ(overflow.status, 1);
  EXPECT_NE(overflow.err.find("(step " + std::to_string(c.reading_step) + ", "),
            std::string::npos)
      << overflow.err;
  EXPECT_TRUE(overflow.err.ends_with(": Overflow)\n")) << overflow.err;
  EXPECT_EQ(runs[6].second, overflow);
}

INSTANTIATE_TEST_SUITE_P(NumericFields, PrintFaultTest,
                         testing::Values(FieldCase{"Fout", "--fout", 3},
                                         FieldCase{"Mult", "--mult", 2},
                                         FieldCase{"Fref", "--fref", 4},
                                         FieldCase{"RefTone", "--ref-tone", 5},
                                         FieldCase{"UpTone", "--up-tone", 5},
                                         FieldCase{"DownTone", "--down-tone",
                                                   5},
                                         FieldCase{"AuxTone", "--aux-tone", 5}),
                         [](const testing::TestParamInfo<FieldCase>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace corvane
