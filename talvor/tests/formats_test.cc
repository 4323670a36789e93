// SPDX-License-Identifier: GPL-3.0-or-later
// Every output format, read back by the tools a builder uses (a C and a
// C++ compiler, avr-objcopy, a JSON reader) and compared with the bytes
// of PI4SYMBS.INC for the same message.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "shared/testing/intel_hex.h"
#include "shared/testing/json.h"
#include "talvor/tests/program_cases.h"

namespace talvor {
namespace {

struct FormatCase {
  std::string message;
  uint16_t hex_address;
};

void PrintTo(const FormatCase& c, std::ostream* os) {
  *os << '"' << c.message << "\" at " << c.hex_address;
}

// Runs a shell command in `folder`.
int Shell(const std::filesystem::path& folder, const std::string& command) {
  std::string line = "cd '" + folder.string() + "' && (" + command + ")";
  return std::system(line.c_str());
}

std::vector<int> Numbers(const std::string& text) {
  std::istringstream in(text);
  std::vector<int> numbers;
  for (int n; in >> n;) numbers.push_back(n);
  return numbers;
}

class FormatTest : public testing::TestWithParam<FormatCase> {
 protected:
  // The reference: PI4SYMBS.INC's bytes and message line for the
  // message, the symbols they unpack to, and the packed value the report
  // shows.
  void SetUp() override {
    RunResult result = RunTalvor(folder_.path, Args({GetParam().message}));
    ASSERT_EQ(result.exit_status, 0) << result.errors;
    const std::string include = ReadFile(folder_.path / "PI4SYMBS.INC");
    for (size_t at = include.find("de  "); at != std::string::npos;
         at = include.find("0x", at + 2)) {
      at = include.find("0x", at);
      bytes_.push_back(std::stoi(include.substr(at + 2, 2), nullptr, 16));
    }
    ASSERT_EQ(bytes_.size(), 37u);
    for (size_t k = 0; k < 146; ++k) {
      symbols_.push_back((bytes_[k / 4] >> (6 - 2 * (k % 4))) & 3);
    }
    size_t quote = include.find("Message data '");
    message_ = include.substr(quote + 14, 8);
    packed_value_ = std::stod(result.output.substr(sizeof kBanner - 1));
    std::filesystem::remove(folder_.path / "PI4SYMBS.INC");
  }

  // Runs talvor with the options before the message; returns the one
  // file it wrote.
  std::string Write(std::vector<std::string> options, const std::string& file) {
    options.push_back(GetParam().message);
    RunResult result = RunTalvor(folder_.path, Args(options));
    EXPECT_EQ(result.exit_status, 0) << result.errors;
    EXPECT_EQ(ListFolder(folder_.path), std::vector<std::string>{file});
    return ReadFile(folder_.path / file);
  }

  TempFolder folder_;
  std::vector<int> bytes_;
  std::vector<int> symbols_;
  std::string message_;
  double packed_value_ = 0;
};

// Compiled as C99 and as C++11 with every warning an error, together
// with the PI4 encoder library's header in either order, the header's
// arrays hold the include file's symbols and bytes.
TEST_P(FormatTest, HeaderCompilesToTheSameArrays) {
  Write({"--format", "c"}, "pi4_symbols.h");
  const std::string print =
      "#include <stdio.h>\n"
      "int main(void) {\n"
      "  int k;\n"
      "  for (k = 0; k < PI4_SYMBOL_COUNT; ++k) printf(\"%d \", "
      "pi4_symbols[k]);\n"
      "  printf(\"\\n\");\n"
      "  for (k = 0; k < 37; ++k) printf(\"%d \", pi4_symbol_bytes[k]);\n"
      "  return 0;\n"
      "}\n";
  WriteFile(folder_.path / "first.c",
            "#include \"pi4_symbols.h\"\n"
            "#include \"beacon_encoder.h\"\n" +
                print);
  WriteFile(folder_.path / "second.cc",
            "#include \"beacon_encoder.h\"\n"
            "#include \"pi4_symbols.h\"\n" +
                print);
  const std::string flags = " -Wall -Wextra -pedantic -Werror -I '" +
                            std::string(BEACON_ENCODER_INCLUDE) + "' ";
  for (const std::string& compile :
       {"gcc -std=c99" + flags + "first.c -o first",
        "g++ -std=c++11" + flags + "second.cc -o second"}) {
    ASSERT_EQ(Shell(folder_.path, compile + " >compile.log 2>&1"), 0)
        << compile << "\n"
        << ReadFile(folder_.path / "compile.log");
  }
  for (const char* program : {"first", "second"}) {
    ASSERT_EQ(Shell(folder_.path, std::string("./") + program + " >out.txt"),
              0);
    std::vector<int> numbers = Numbers(ReadFile(folder_.path / "out.txt"));
    ASSERT_EQ(numbers.size(), 146u + 37u) << program;
    EXPECT_EQ(std::vector<int>(numbers.begin(), numbers.begin() + 146),
              symbols_)
        << program;
    EXPECT_EQ(std::vector<int>(numbers.begin() + 146, numbers.end()), bytes_)
        << program;
  }
}

// avr-objcopy, as avrdude's reader stands in for, and a strict reader
// both find the 37 bytes from the address asked for.
TEST_P(FormatTest, HexReadsBackToTheSameBytes) {
  const uint16_t address = GetParam().hex_address;
  const std::string hex =
      Write({"--format", "hex", "--address", std::to_string(address)},
            "pi4_symbols.hex");
  const auto read = test_support::ReadIntelHex(hex);
  ASSERT_TRUE(read) << hex;
  ASSERT_EQ(read->size(), 37u);
  for (size_t k = 0; k < 37; ++k) {
    ASSERT_EQ(read->count(address + k), 1u) << k;
    EXPECT_EQ(read->at(address + k), bytes_[k]) << k;
  }
  ASSERT_EQ(Shell(folder_.path,
                  "avr-objcopy -I ihex -O binary pi4_symbols.hex out.bin"),
            0);
  const std::string binary = ReadFile(folder_.path / "out.bin");
  EXPECT_EQ(std::vector<int>(binary.begin(), binary.end()).size(), 37u);
  for (size_t k = 0; k < binary.size() && k < 37; ++k) {
    EXPECT_EQ(static_cast<uint8_t>(binary[k]), bytes_[k]) << k;
  }
}

TEST_P(FormatTest, JsonReadsBackToTheSameValues) {
  const auto json = test_support::JsonReader::Parse(
      Write({"--format", "json"}, "pi4_symbols.json"));
  ASSERT_TRUE(json);
  ASSERT_EQ(json->members.size(), 5u);
  const auto* mode = json->Find("mode");
  ASSERT_TRUE(mode);
  EXPECT_EQ(mode->text, "pi4");
  const auto* message = json->Find("message");
  const auto* value = json->Find("packed_value");
  const auto* symbols = json->Find("symbols");
  const auto* bytes = json->Find("bytes");
  ASSERT_TRUE(message && value && symbols && bytes);
  EXPECT_EQ(message->text, message_);
  EXPECT_EQ(value->number, packed_value_);
  std::vector<int> symbol_values, byte_values;
  for (const auto& item : symbols->items) symbol_values.push_back(item.number);
  for (const auto& item : bytes->items) byte_values.push_back(item.number);
  EXPECT_EQ(symbol_values, symbols_);
  EXPECT_EQ(byte_values, bytes_);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, FormatTest,
    testing::Values(FormatCase{"PI4 TEST", 0}, FormatCase{"00000000", 0x4200},
                    // Two symbols of 3 in the last byte; the highest
                    // address, whose bytes end at 0xFFFF.
                    FormatCase{"////////", 0xFFDB}, FormatCase{"orsel", 1}));

// An AVR sketch keeps the arrays in flash with PROGMEM.
TEST(HeaderTest, KeepsTheArraysInAvrFlash) {
  TempFolder folder;
  ASSERT_EQ(
      RunTalvor(folder.path, Args({"--format", "c", "PI4 TEST"})).exit_status,
      0);
  WriteFile(folder.path / "sketch.c",
            "#include <avr/pgmspace.h>\n"
            "#define PI4_STORAGE PROGMEM\n"
            "#include \"pi4_symbols.h\"\n"
            "uint8_t first_byte(void) {\n"
            "  return pgm_read_byte(&pi4_symbol_bytes[0]);\n"
            "}\n");
  ASSERT_EQ(Shell(folder.path,
                  "avr-gcc -mmcu=atmega328p -Os -std=c99 -Wall -Wextra "
                  "-pedantic -Werror -c sketch.c >compile.log 2>&1"),
            0)
      << ReadFile(folder.path / "compile.log");
  WriteFile(
      folder.path / "one_array.c",
      "#include \"pi4_symbols.h\"\n"
      "int main(void) { return pi4_symbol_bytes[36] == 0x50 ? 0 : 1; }\n");
  ASSERT_EQ(Shell(folder.path,
                  "gcc -std=c99 -Wall -Wextra -pedantic -Werror -c one_array.c "
                  ">compile.log 2>&1"),
            0)
      << ReadFile(folder.path / "compile.log");
  ASSERT_EQ(Shell(folder.path, "avr-objdump -t sketch.o >symbols.txt"), 0);
  std::istringstream table(ReadFile(folder.path / "symbols.txt"));
  bool in_flash = false;
  for (std::string line; std::getline(table, line);) {
    if (line.ends_with(" pi4_symbol_bytes")) {
      in_flash = line.find(".progmem.data") != std::string::npos;
    }
  }
  EXPECT_TRUE(in_flash) << ReadFile(folder.path / "symbols.txt");
}

// A file that cannot be written is named in the failure line, whatever
// its format; nothing is left behind.
TEST(HeaderTest, FailedWriteNamesTheHeader) {
  TempFolder folder;
  Process options = Args({"--format", "c", "PI4 TEST"});
  options.set_up = set_up::FileSizeLimit(0, true);
  RunResult result = RunTalvor(folder.path, options);
  const std::string line =
      "Could not write pi4_symbols.h: " + std::string(std::strerror(EFBIG));
  EXPECT_NE(result.output.find("\r\n" + line + "\r\nAny key to finish..."),
            std::string::npos)
      << result.output;
  EXPECT_EQ(result.errors, line + "\n");
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_TRUE(ListFolder(folder.path).empty());
}

}  // namespace
}  // namespace talvor
