// SPDX-License-Identifier: GPL-3.0-or-later
// talvor --mode jt4 against WSJT-X's jt4code, run as a black box: for
// jt4code's own test messages and the beacon table, every format's
// symbols and bytes, the decoded text and the type equal jt4code's, and
// the report says when the receiver will not show the message as typed.
// Also what JT4 refuses, and that PI4 stays as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "shared/testing/intel_hex.h"
#include "shared/testing/json.h"
#include "shared/testing/jt4code.h"
#include "talvor/tests/program_cases.h"

namespace talvor {
namespace {

using test_support::Jt4codeResult;

// The type names of the report and the files, by jt4code's numbers.
const std::map<int, std::string> kTypeNames = {
    {1, "standard"},      {2, "type 1 prefix"}, {3, "type 1 suffix"},
    {4, "type 2 prefix"}, {5, "type 2 suffix"}, {6, "free text"}};

// The 206 symbols of 52 bytes packed four to a byte, the first in bits
// 7-6, as digits.
std::string Unpacked(const std::vector<int>& bytes) {
  std::string symbols;
  for (size_t k = 0; k < 206 && k / 4 < bytes.size(); ++k) {
    symbols +=
        static_cast<char>('0' + ((bytes[k / 4] >> (6 - 2 * (k % 4))) & 3));
  }
  return symbols;
}

// The numbers (0x.. or decimal) of the array whose declaration is at
// `start` in `text`.
std::vector<int> ArrayCells(const std::string& text, size_t start) {
  std::vector<int> cells;
  start = text.find('{', start) + 1;
  const size_t end = text.find('}', start);
  std::istringstream in(text.substr(start, end - start));
  for (std::string cell; in >> cell;) {
    if (cell.back() == ',') cell.pop_back();
    cells.push_back(std::stoi(cell, nullptr, 0));
  }
  return cells;
}

std::vector<int> IncludeBytes(const std::string& include) {
  std::vector<int> bytes;
  for (size_t at = include.find("0x"); at != std::string::npos;
       at = include.find("0x", at + 2)) {
    bytes.push_back(std::stoi(include.substr(at + 2, 2), nullptr, 16));
  }
  return bytes;
}

class Jt4codeTest : public testing::Test {
 protected:
  void SetUp() override {
    const std::string missing =
        test_support::WsjtxToolMissing(JT4CODE, "jt4code");
    ASSERT_TRUE(missing.empty()) << missing;
  }

  // The file of `format` that "talvor --mode jt4 --output -" writes.
  std::string Output(const std::string& format, const std::string& message) {
    RunResult result =
        RunTalvor(folder_.path, Args({"--mode", "jt4", "--format", format,
                                      "--output", "-", "--", message}));
    EXPECT_EQ(result.exit_status, 0) << result.errors;
    return result.output;
  }

  // Every format of one message against jt4code's symbols (of the
  // message talvor is given: a command tail loses its leading spaces).
  void ExpectFormatsAsJt4code(const std::string& message) {
    SCOPED_TRACE("message \"" + message + "\"");
    const std::string given = message.substr(message.find_first_not_of(' '));
    const auto expected = test_support::RunJt4code(JT4CODE, given);
    ASSERT_TRUE(expected);
    const std::string type_name = kTypeNames.at(expected->type);

    const std::string include = Output("inc", given);
    EXPECT_NE(include.find("'" + expected->decoded + "'  (" + type_name + ")"),
              std::string::npos)
        << include;
    EXPECT_EQ(Unpacked(IncludeBytes(include)), expected->symbols);

    const std::string header = Output("c", given);
    std::string symbols;
    for (int s : ArrayCells(header, header.find("jt4_symbols[206]"))) {
      symbols += static_cast<char>('0' + s);
    }
    EXPECT_EQ(symbols, expected->symbols);
    EXPECT_EQ(Unpacked(ArrayCells(header, header.find("jt4_symbol_bytes[52]"))),
              expected->symbols);

    const auto hex = test_support::ReadIntelHex(Output("hex", given));
    ASSERT_TRUE(hex);
    std::vector<int> hex_bytes;
    for (const auto& [address, byte] : *hex) {
      EXPECT_EQ(address, hex_bytes.size());
      hex_bytes.push_back(byte);
    }
    EXPECT_EQ(Unpacked(hex_bytes), expected->symbols);
    EXPECT_EQ(hex_bytes.size(), 52u);

    // A PIC16's data EEPROM: each byte the low half of a word from word
    // address 0x2100, byte address 0x4200.
    const auto pic16 = test_support::ReadIntelHex(Output("pic16-hex", given));
    ASSERT_TRUE(pic16);
    std::vector<int> eeprom;
    for (const auto& [address, byte] : *pic16) {
      if (address % 2 == 0) {
        EXPECT_EQ(address, 0x4200 + 2 * eeprom.size());
        eeprom.push_back(byte);
      } else {
        EXPECT_EQ(byte, 0);
      }
    }
    EXPECT_EQ(eeprom, hex_bytes);

    const auto json = test_support::JsonReader::Parse(Output("json", given));
    ASSERT_TRUE(json);
    std::vector<std::string> keys;
    for (const auto& [key, value] : json->members) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"mode", "message", "decoded",
                                              "message_type", "source_bits",
                                              "symbols", "bytes"}));
    if (keys.size() != 7) return;
    EXPECT_EQ(json->Find("mode")->text, "jt4");
    EXPECT_EQ(json->Find("message")->text, given);
    EXPECT_EQ(json->Find("decoded")->text, expected->decoded);
    EXPECT_EQ(json->Find("message_type")->text, type_name);
    EXPECT_EQ(json->Find("source_bits")->text.size(), 72u);
    EXPECT_EQ(json->Find("source_bits")->text.find_first_not_of("01"),
              std::string::npos);
    symbols.clear();
    for (const auto& s : json->Find("symbols")->items) {
      symbols += static_cast<char>('0' + static_cast<int>(s.number));
    }
    EXPECT_EQ(symbols, expected->symbols);
    std::vector<int> json_bytes;
    for (const auto& b : json->Find("bytes")->items) {
      json_bytes.push_back(static_cast<int>(b.number));
    }
    EXPECT_EQ(json_bytes, IncludeBytes(include));
  }

  // The run that writes JT4SYMBS.INC, the message typed at the prompt as
  // it is: the file is the "--output -" one, and standard error says
  // "Received as" exactly when jt4code marks the message as changed.
  void ExpectReportAsJt4code(const std::string& message) {
    SCOPED_TRACE("message \"" + message + "\"");
    const auto expected = test_support::RunJt4code(JT4CODE, message);
    ASSERT_TRUE(expected);
    Process typed = Args({"--mode", "jt4"});
    typed.input = message + "\n";
    RunResult result = RunTalvor(folder_.path, typed);
    EXPECT_EQ(result.exit_status, 0) << result.errors;
    EXPECT_EQ(Unpacked(IncludeBytes(ReadFile(folder_.path / "JT4SYMBS.INC"))),
              expected->symbols);
    const std::string received = "Received as '" + expected->decoded + "'";
    EXPECT_EQ(result.errors.find(received) != std::string::npos,
              expected->changed)
        << result.errors;
    EXPECT_EQ(result.output.find(received) != std::string::npos,
              expected->changed);
  }

  TempFolder folder_;
};

std::vector<std::string> BeaconTable() {
  std::vector<std::string> messages;
  std::ifstream file(JT4_MESSAGES);
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line[0] != '#') messages.push_back(line);
  }
  return messages;
}

// Where jt4code packs a message as a standard one that a receiver shows
// garbled, talvor sends it as free text, which arrives as typed, and says
// so; jt4code's own output shows what the note claims.
TEST_F(Jt4codeTest, SaysWhereItSendsOtherSymbolsThanJt4code) {
  for (const std::string message :
       {"CQ CQ CQ", "CQ QRZ JO62", "QRZ QRZ JO62", "DE CQ JO62"}) {
    SCOPED_TRACE(message);
    const auto jt4code = test_support::RunJt4code(JT4CODE, message);
    ASSERT_TRUE(jt4code);
    EXPECT_EQ(jt4code->type, 1);
    EXPECT_NE(jt4code->decoded.find("......"), std::string::npos);
    RunResult result = RunTalvor(
        folder_.path,
        Args({"--mode", "jt4", "--output", "-", "--", message}));
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_NE(result.errors.find("Sent as free text '" + message + "': "),
              std::string::npos)
        << result.errors;
    EXPECT_NE(result.errors.find("jt4code packs it as one"),
              std::string::npos);
  }
}

TEST_F(Jt4codeTest, EveryFormatOfTheBeaconTable) {
  const auto messages = BeaconTable();
  ASSERT_GE(messages.size(), 30u) << JT4_MESSAGES;
  for (const auto& message : messages) ExpectFormatsAsJt4code(message);
}

TEST_F(Jt4codeTest, EveryFormatOfJt4codesTestMessages) {
  const auto messages = test_support::Jt4codeTestMessages(JT4CODE);
  ASSERT_GE(messages.size(), 60u);
  for (const auto& message : messages) ExpectFormatsAsJt4code(message);
}

TEST_F(Jt4codeTest, ReportSaysWhatDoesNotSurvive) {
  for (const auto& message : BeaconTable()) ExpectReportAsJt4code(message);
  for (const auto& message : test_support::Jt4codeTestMessages(JT4CODE)) {
    ExpectReportAsJt4code(message);
  }
}

// A message JT4 cannot send writes nothing and exits 1, saying why and
// what can be sent; a usage error exits 2.
struct RefusalCase {
  std::vector<std::string> args;
  std::string input;
  int exit_status;
  std::string error;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
  for (const auto& arg : c.args) *os << '"' << arg << "\" ";
}

class Jt4RefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(Jt4RefusalTest, WritesNothing) {
  TempFolder folder;
  Process process = Args(GetParam().args);
  if (!GetParam().input.empty()) process.input = GetParam().input;
  RunResult result = RunTalvor(folder.path, process);
  EXPECT_EQ(result.exit_status, GetParam().exit_status);
  EXPECT_NE(result.errors.find(GetParam().error), std::string::npos)
      << result.errors;
  EXPECT_TRUE(std::filesystem::is_empty(folder.path));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Jt4RefusalTest,
    testing::Values(
        RefusalCase{{"--mode", "jt4"},
                    "\n",
                    1,
                    "Nothing to send: the message is empty; JT4 sends two "
                    "calls (or CQ, QRZ, DE) and a locator or report, or up to "
                    "13 characters of 0-9, A-Z, space and + - . / ?"},
        RefusalCase{{"--mode", "jt4"}, "   \n", 1, "the message is empty"},
        RefusalCase{{"--mode", "jt4", "DE", "PI4ABC_"},
                    "",
                    1,
                    "Cannot send the message: '_' is not in JT4's alphabet"},
        RefusalCase{{"--mode", "jt4", "--output", "-", "CQ", "K1ABC", "@"},
                    "",
                    1,
                    "'@' is not in JT4's alphabet"},
        RefusalCase{{"--mode=JT4", "--format", "hex", "--address", "0xFFCD",
                     "CQ K1ABC"},
                    "",
                    2,
                    "talvor: --address must be 0 to 65484 (0xFFCC) for jt4, "
                    "not '0xFFCD'"},
        RefusalCase{{"--mode", "jt65", "CQ K1ABC"},
                    "",
                    2,
                    "talvor: --mode must be pi4 or jt4, not 'jt65'"},
        RefusalCase{{"--mode", "jt4", "--mode", "pi4", "CQ"},
                    "",
                    2,
                    "talvor: --mode is given twice"}));

// The JT4 files get JT4's names; PI4 stays as it was without --mode and
// with --mode pi4.
TEST(Jt4FileTest, NamesFollowTheMode) {
  TempFolder folder;
  for (const auto& [args, name] :
       std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"--mode", "jt4", "CQ K1ABC FN42"}, "JT4SYMBS.INC"},
           {{"--mode", "jt4", "--format", "c", "CQ K1ABC FN42"},
            "jt4_symbols.h"},
           {{"--mode", "jt4", "--format", "hex", "CQ K1ABC FN42"},
            "jt4_symbols.hex"},
           {{"--mode", "jt4", "--format", "json", "CQ K1ABC FN42"},
            "jt4_symbols.json"},
           {{"--mode", "pi4", "PI4 TEST"}, "PI4SYMBS.INC"}}) {
    RunResult result = RunTalvor(folder.path, Args(args));
    EXPECT_EQ(result.exit_status, 0) << result.errors;
    EXPECT_TRUE(std::filesystem::exists(folder.path / name)) << name;
  }
  RunResult plain = RunTalvor(folder.path, Args({"PI4 TEST"}));
  const std::string pi4 = ReadFile(folder.path / "PI4SYMBS.INC");
  RunResult moded = RunTalvor(folder.path, Args({"--mode", "PI4", "PI4 TEST"}));
  EXPECT_EQ(ReadFile(folder.path / "PI4SYMBS.INC"), pi4);
  EXPECT_EQ(moded.output, plain.output);
}

// jt4_symbols.h and the library's header go into one C file, in either
// order, and give the same symbols as the library.
TEST(Jt4FileTest, HeaderCompilesWithTheLibrary) {
  TempFolder folder;
  ASSERT_EQ(RunTalvor(folder.path,
                      Args({"--mode", "jt4", "--format", "c", "CQ K1ABC FN42"}))
                .exit_status,
            0);
  const std::string print =
      "#include <stdio.h>\n"
      "int main(void) {\n"
      "  uint8_t symbols[JT4_SYMBOL_COUNT];\n"
      "  int k, same = jt4_encode(\"CQ K1ABC FN42\", symbols) == 1;\n"
      "  for (k = 0; k < JT4_SYMBOL_COUNT; ++k)\n"
      "    same = same && symbols[k] == jt4_symbols[k];\n"
      "  return same && sizeof jt4_symbol_bytes == 52 ? 0 : 1;\n"
      "}\n";
  WriteFile(
      folder.path / "first.c",
      "#include \"jt4_symbols.h\"\n#include \"beacon_encoder.h\"\n" + print);
  WriteFile(
      folder.path / "second.c",
      "#include \"beacon_encoder.h\"\n#include \"jt4_symbols.h\"\n" + print);
  const std::string library = BEACON_ENCODER_INCLUDE;
  for (const char* source : {"first.c", "second.c"}) {
    const std::string command =
        "cd '" + folder.path.string() +
        "' && cc -std=c99 -Wall -Wextra -pedantic -Werror -I '" + library +
        "' " + source + " '" + library + "'/*.c -o run && ./run";
    EXPECT_EQ(std::system(command.c_str()), 0) << source;
  }
}

}  // namespace
}  // namespace talvor
