// The tone lines are pasted into PIC firmware as they stand, so they must
// assemble to the words' bytes, most significant first.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/calculate.h"
#include "core/form.h"

namespace corvane {
namespace {

std::vector<std::string> ToneLines(const std::string& listing) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end;
       (end = listing.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    std::string line = listing.substr(start, end - start);
    if (line.rfind("    de ", 0) == 0) lines.push_back(line);
  }
  return lines;
}

// The data bytes of an Intel HEX file by address.
std::map<unsigned long, unsigned> HexBytes(const std::string& path) {
  std::map<unsigned long, unsigned> bytes;
  std::ifstream file(path);
  unsigned long upper = 0;
  for (std::string record; std::getline(file, record);) {
    if (record.size() < 11 || record[0] != ':') continue;
    const auto field = [&](std::size_t at, std::size_t digits) {
      return std::stoul(record.substr(at, digits), nullptr, 16);
    };
    const unsigned long count = field(1, 2);
    const unsigned long address = field(3, 4);
    const unsigned long type = field(7, 2);
    if (type == 4) upper = field(9, 4) << 16;
    if (type != 0) continue;
    for (unsigned long k = 0; k < count; ++k) {
      bytes[upper + address + k] = static_cast<unsigned>(field(9 + 2 * k, 2));
    }
  }
  return bytes;
}

struct AssembleCase {
  const char* fout;
  const char* fref;
  const char* words[8];
};

class GpasmTest : public testing::TestWithParam<AssembleCase> {};

TEST_P(GpasmTest, ToneLinesAssembleToTheWordBytes) {
  const std::string gpasm = CORVANE_GPASM;
  // The set-up installs gputils, so a missing assembler is a broken
  // machine, not a reason to pass.
  ASSERT_TRUE(!gpasm.empty() && gpasm.find("NOTFOUND") == std::string::npos)
      << "gpasm (gputils) is not installed";
  const AssembleCase& c = GetParam();
  Form form = InitialForm();
  form.Fout = c.fout;
  form.Fref = c.fref;
  const RunOutcome outcome = Calculate(form);
  ASSERT_EQ(outcome.failed_step, RunStep::kNone) << outcome.failure;
  const std::vector<std::string> lines = ToneLines(outcome.form.Text1);
  ASSERT_EQ(lines.size(), 8u);

  // PIC18 EEPROM data, where `de` packs bytes one after another.
  // Unique per case and process, as CTest runs tests in parallel.
  std::string name =
      testing::UnitTest::GetInstance()->current_test_info()->name();
  for (char& ch : name) {
    if (ch == '/') ch = '_';
  }
  const std::string base =
      testing::TempDir() + "corvane_" + name + "_" + std::to_string(getpid());
  {
    std::ofstream source(base + ".asm", std::ios::binary);
    source << "    processor p18f2520\n    org 0xF00000\n";
    for (const std::string& line : lines) source << line << "\r\n";
    source << "    end\n";
  }
  const std::string command = "'" + gpasm + "' -q -o '" + base + ".hex' '" +
                              base + ".asm' >'" + base + ".log' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0)
      << std::ifstream(base + ".log").rdbuf();

  std::map<unsigned long, unsigned> expected;
  for (int tone = 0; tone < 8; ++tone) {
    const unsigned long word = std::stoul(c.words[tone], nullptr, 16);
    for (int byte = 0; byte < 4; ++byte) {
      expected[0xF00000ul + 4 * tone + byte] = (word >> (24 - 8 * byte)) & 0xFF;
    }
  }
  EXPECT_EQ(HexBytes(base + ".hex"), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Listings, GpasmTest,
    testing::Values(
        AssembleCase{"2320.1",
                     "300",
                     {"527E10B4", "527E10CB", "527E10E3", "527E10FA",
                      "527E10D7", "527E0ED0", "527E0FBE", "527E1036"}},
        AssembleCase{"0",
                     "250",
                     {"FFFFFFD6", "FFFFFFF2", "0000000E", "0000002B",
                      "00000000", "FFFFFD91", "FFFFFEB0", "FFFFFF3F"}}));

}  // namespace
}  // namespace corvane
