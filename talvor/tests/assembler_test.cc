// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "core/encoder.h"
#include "core/interleaver.h"
#include "core/message.h"
#include "core/symbol_include.h"
#include "testing/intel_hex.h"
#include "tests/program_files.h"
#include "tests/run_program.h"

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
  PackedValue value = PackMessage(NormaliseMessage("PI4 TEST"));
  SymbolBytes expected =
      PackSymbolBytes(MergeSync(Interleave(ConvolutionalEncode(value))));
  // EEPROM word 0x2100 is byte 0x4200 of the hex file; each data byte sits
  // in the low half of its word.
  ASSERT_EQ(hex.size(), 2 * expected.size());
  for (size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(hex[0x4200 + 2 * k], expected[k]) << k;
    EXPECT_EQ(hex[0x4201 + 2 * k], 0) << k;
  }
}

}  // namespace
}  // namespace talvor
