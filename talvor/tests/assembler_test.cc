// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "talvor/core/encoding.h"
#include "shared/testing/intel_hex.h"
#include "talvor/tests/program_cases.h"
#include "talvor/tests/program_files.h"
#include "talvor/tests/run_program.h"

namespace talvor {
namespace {

// The file is only useful if a real assembler puts the symbol bytes into
// the PIC's data EEPROM, in order.
TEST(AssemblerTest, GpasmPlacesSymbolBytesInEeprom) {
  TempFolder folder;
  Process options = Talvor({"PI4", "TEST"});
  ASSERT_EQ(RunTalvor(folder.path, options).exit_status, 0);
  WriteFile(folder.path / "beacon.asm",
            "        list    p=16f628a\n"
            "        org     0x2100\n"
            "#include \"PI4SYMBS.INC\"\n"
            "        end\n");
  std::string command = "cd '" + folder.path.string() +
                        "' && gpasm -p 16f628a -q beacon.asm >gpasm.log 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0)
      << ReadFile(folder.path / "gpasm.log");

  const auto read =
      test_support::ReadIntelHex(ReadFile(folder.path / "beacon.hex"));
  ASSERT_TRUE(read) << ReadFile(folder.path / "beacon.hex");
  std::map<uint32_t, uint8_t> hex = *read;
  const Pi4SymbolBytes expected = EncodePi4("PI4 TEST").bytes;
  // EEPROM word 0x2100 is byte 0x4200 of the hex file; each data byte sits
  // in the low half of its word.
  ASSERT_EQ(hex.size(), 2 * expected.size());
  for (size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(hex[0x4200 + 2 * k], expected[k]) << k;
    EXPECT_EQ(hex[0x4201 + 2 * k], 0) << k;
  }
}

struct Pic16Case {
  std::string processor;
  std::string org;                   // where the include is placed
  std::vector<std::string> address;  // talvor's --address, if any
  std::string message;
};

void PrintTo(const Pic16Case& c, std::ostream* os) {
  *os << c.processor << " at " << c.org;
}

class Pic16HexTest : public testing::TestWithParam<Pic16Case> {};

// --format pic16-hex is the hex file gpasm makes of PI4SYMBS.INC at the
// same org, record for record; talvor's lines end in CR LF, gpasm's here
// in LF.
TEST_P(Pic16HexTest, IsWhatGpasmMakesOfTheIncludeFile) {
  const Pic16Case& c = GetParam();
  TempFolder folder;
  ASSERT_EQ(RunTalvor(folder.path, Args({c.message})).exit_status, 0);
  std::vector<std::string> args = {"--format", "pic16-hex"};
  args.insert(args.end(), c.address.begin(), c.address.end());
  args.push_back(c.message);
  ASSERT_EQ(RunTalvor(folder.path, Args(args)).exit_status, 0);
  WriteFile(folder.path / "beacon.asm",
            "        list    p=" + c.processor + "\n        org     " + c.org +
                "\n#include \"PI4SYMBS.INC\"\n        end\n");
  std::string command = "cd '" + folder.path.string() + "' && gpasm -p " +
                        c.processor + " -q beacon.asm >gpasm.log 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0)
      << ReadFile(folder.path / "gpasm.log");

  std::string talvor = ReadFile(folder.path / "pi4_symbols_pic16.hex");
  for (size_t at; (at = talvor.find("\r\n")) != std::string::npos;) {
    talvor.erase(at, 1);
  }
  EXPECT_EQ(talvor, ReadFile(folder.path / "beacon.hex"));
}

// gpasm 1.4.0 places a block that starts inside a 14-bit core's EEPROM
// range but not at its start (org 0x2101) at 0x4200 plus the offset in
// words, not at twice the word address, so such starts are not compared.
INSTANTIATE_TEST_SUITE_P(
    Controllers, Pic16HexTest,
    testing::Values(
        Pic16Case{"16f628a", "0x2100", {}, "PI4 TEST"},
        Pic16Case{"16f628a", "0x2100", {}, "////////"},
        // An enhanced core's EEPROM, above the first 64 KiB of
        // the file.
        Pic16Case{"16f1827", "0xF000", {"--address", "0xF000"}, "PI4 TEST"},
        // Across a 64 KiB boundary of the file.
        Pic16Case{"16f628a", "0x7FF8", {"--address", "32760"}, "PI4 TEST"}));

}  // namespace
}  // namespace talvor
