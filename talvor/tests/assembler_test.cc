#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "core/encoder.h"
#include "core/interleaver.h"
#include "core/message.h"
#include "core/symbol_include.h"
#include "tests/program_files.h"
#include "tests/run_program.h"

namespace talvor {
namespace {

// Data records of an Intel HEX file, by byte address.
std::map<uint32_t, uint8_t> ReadIntelHex(const std::string& text) {
  std::map<uint32_t, uint8_t> bytes;
  uint32_t base = 0;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] != ':') continue;
    auto byte_at = [&](size_t i) {
      return static_cast<uint8_t>(
          std::stoul(line.substr(1 + 2 * i, 2), nullptr, 16));
    };
    size_t count = byte_at(0);
    uint32_t address = (byte_at(1) << 8) | byte_at(2);
    int type = byte_at(3);
    if (type == 4) base = ((byte_at(4) << 8) | byte_at(5)) << 16;
    if (type != 0) continue;
    for (size_t i = 0; i < count; ++i)
      bytes[base + address + i] = byte_at(4 + i);
  }
  return bytes;
}

// The file is only useful if a real assembler puts the symbol bytes into
// the PIC's data EEPROM, in order.
TEST(AssemblerTest, GpasmPlacesSymbolBytesInEeprom) {
  TempFolder folder;
  RunOptions options;
  options.args = {"PI4", "TEST"};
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

  std::map<uint32_t, uint8_t> hex =
      ReadIntelHex(ReadFile(folder.path / "beacon.hex"));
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
