// SPDX-License-Identifier: GPL-3.0-or-later
// `corvane --print --format asm` is pasted into PIC firmware as it stands,
// so a real assembler must take the whole of it and put the words' bytes,
// most significant first, where the include lands.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "shared/testing/intel_hex.h"
#include "corvane/tests/run_corvane.h"

namespace corvane {
namespace {

struct AssembleCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  std::uint32_t words[8];
};

void PrintTo(const AssembleCase& c, std::ostream* os) { *os << c.name; }

class GpasmTest : public testing::TestWithParam<AssembleCase> {};

TEST_P(GpasmTest, IncludeAssemblesToTheWordBytes) {
  const std::string gpasm = CORVANE_GPASM;
  // The set-up installs gputils, so a missing assembler is a broken
  // machine, not a reason to pass.
  ASSERT_TRUE(!gpasm.empty() && gpasm.find("NOTFOUND") == std::string::npos)
      << "gpasm (gputils) is not installed";
  const AssembleCase& c = GetParam();
  std::vector<std::string> args = {"--print", "--format", "asm"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const CorvaneRun run = RunCorvane(args);
  ASSERT_EQ(run.status, c.status) << run.err;

  // PIC18 EEPROM data, where `de` packs bytes one after another. Unique
  // per case and process, as CTest runs tests in parallel.
  const std::string base = testing::TempDir() + "corvane_gpasm_" + c.name +
                           "_" + std::to_string(getpid());
  std::ofstream(base + ".inc", std::ios::binary) << run.out;
  std::ofstream(base + ".asm", std::ios::binary)
      << "    processor p18f2520\n    org 0xF00000\n#include \"" << base
      << ".inc\"\n    end\n";
  const std::string command = "'" + gpasm + "' -q -o '" + base + ".hex' '" +
                              base + ".asm' >'" + base + ".log' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(base + ".log");

  std::map<std::uint32_t, std::uint8_t> expected;
  for (std::uint32_t tone = 0; tone < 8; ++tone) {
    for (std::uint32_t byte = 0; byte < 4; ++byte) {
      expected[0xF00000u + 4 * tone + byte] =
          static_cast<std::uint8_t>(c.words[tone] >> (24 - 8 * byte));
    }
  }
  EXPECT_EQ(test_support::ReadIntelHex(ReadFile(base + ".hex")), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Designs, GpasmTest,
    testing::Values(
        AssembleCase{"Fref300",
                     {"--fref", "300"},
                     0,
                     {0x527E10B4, 0x527E10CB, 0x527E10E3, 0x527E10FA,
                      0x527E10D7, 0x527E0ED0, 0x527E0FBE, 0x527E1036}},
        // Negative words are listed as their two's complement.
        AssembleCase{"Fout0",
                     {"--fout", "0"},
                     3,
                     {0xFFFFFFD6, 0xFFFFFFF2, 0x0000000E, 0x0000002B,
                      0x00000000, 0xFFFFFD91, 0xFFFFFEB0, 0xFFFFFF3F}}),
    [](const testing::TestParamInfo<AssembleCase>& info) {
      return info.param.name;
    });

}  // namespace
}  // namespace corvane
