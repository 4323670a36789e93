// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "shared/testing/intel_hex.h"
#include "shared/testing/json.h"
#include "shared/testing/run_process.h"

namespace test_support {
namespace {

// Checks the helpers that other tests lean on: the Intel HEX reader, the JSON parser and, on
// Windows, the message of a failed program start. Both parsers are fed literal text and must
// return either the exact contents or a result that tests false. The start is checked by catching
// the exception from RunProcess.
TEST(ReadIntelHexTest, ReadsDataAtExtendedAddresses) {
  // Two bytes at 0x0010, then two at 0xF00000 after a type 04 record.
  const auto bytes = ReadIntelHex(
      ":020010001234A8\r\n"
      ":0200000400F00A\r\n"
      ":02000000ABCD86\r\n"
      ":00000001FF\r\n");
  ASSERT_TRUE(bytes);
  // The type 04 record holds 00F0, the upper 16 bits of the addresses after it: 0x00F0 << 16 is
  // 0xF00000, to which the next record adds its own 0000.
  const std::map<std::uint32_t, std::uint8_t> expected = {
      {0x10, 0x12}, {0x11, 0x34}, {0xF00000, 0xAB}, {0xF00001, 0xCD}};
  EXPECT_EQ(*bytes, expected);
}

TEST(ReadIntelHexTest, RejectsBrokenFiles) {
  // In the first text the bytes 02, 00, 10, 00, 12 and 34 add up to 0x58, so the right checksum is
  // 0x100 - 0x58 = 0xA8 and A9 is one too many. In the second, 03 promises three data bytes and a
  // checksum, but only 12, 34 and 7F follow.
  for (const char* text : {
           ":020010001234A9\n:00000001FF\n",  // checksum
           ":0300100012347F\n:00000001FF\n",  // count beyond the record
           ":020010001234A8\n",               // no end record
           "020010001234A8\n:00000001FF\n",   // no colon
           ":0200100012G4A8\n:00000001FF\n",  // not hexadecimal
       }) {
    EXPECT_FALSE(ReadIntelHex(text)) << text;
  }
}

TEST(ParseJsonTest, ReadsEveryKindOfValue) {
  const auto value = ParseJson(
      " {\"a\": [1, -2.5e3, 0], \"s\": "
      "\"q\\\"\\\\\\/\\n\\u00e9\\ud83d\\ude00\","
      " \"t\": true, \"f\": false, \"n\": null, \"o\": {}} \n");
  ASSERT_TRUE(value);
  ASSERT_EQ(value->kind, JsonValue::Kind::kObject);
  const JsonValue* a = value->Find("a");
  // The size is asserted along with the pointer because items[1] is read next.
  ASSERT_TRUE(a != nullptr && a->items.size() == 3);
  EXPECT_EQ(a->items[1].number, -2500);
  EXPECT_EQ(value->Find("s")->text, "q\"\\/\n\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_TRUE(value->Find("t")->boolean);
  EXPECT_EQ(value->Find("f")->kind, JsonValue::Kind::kBool);
  EXPECT_FALSE(value->Find("f")->boolean);
  EXPECT_EQ(value->Find("n")->kind, JsonValue::Kind::kNull);
  EXPECT_EQ(value->Find("o")->kind, JsonValue::Kind::kObject);
  EXPECT_EQ(value->Find("missing"), nullptr);
}

TEST(ParseJsonTest, RejectsWhatIsNotJson) {
  // Besides broken syntax, the list holds a raw tab inside a string, surrogates without their
  // partner, a repeated key and text after the value.
  for (const char* text : {"",
                           "{",
                           "[1,]",
                           "{\"a\":1,}",
                           "{\"a\" 1}",
                           "{a:1}",
                           "[01]",
                           "[1.]",
                           "[.5]",
                           "[+1]",
                           "[1e]",
                           "[nan]",
                           "[inf]",
                           "[tru]",
                           "'a'",
                           "\"a\tb\"",
                           "\"\\x\"",
                           "\"\\u12\"",
                           "\"\\ud800\"",
                           "\"\\udc00\"",
                           "[1] [2]",
                           "{\"a\":1,\"a\":2}",
                           "[1]x"}) {
    EXPECT_FALSE(ParseJson(text)) << text;
  }
}

#ifdef _WIN32
// A start that fails names the program, the system's error code and its
// words for it, on one line.
TEST(RunProcessTest, AFailedStartSaysWhatTheSystemSaid) {
  Process process;
  process.argv = {"no_such_program.exe"};
  try {
    RunProcess(process);
    ADD_FAILURE() << "no_such_program.exe started";
  } catch (const std::runtime_error& failure) {
    const std::string what = failure.what();
    // Error 2 is the system's "file not found"; its words are not compared, since they vary with
    // the system's language.
    EXPECT_TRUE(
        what.starts_with("CreateProcessW of no_such_program.exe "
                         "failed with error 2 ("))
        << what;
    EXPECT_TRUE(what.ends_with(")")) << what;
    EXPECT_EQ(what.find_first_of("\r\n"), std::string::npos) << what;
  }
}
#endif

}  // namespace
}  // namespace test_support
