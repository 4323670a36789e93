// SPDX-License-Identifier: GPL-3.0-or-later
// The JT4 half of the library on the build machine, against WSJT-X's
// jt4code run as a black box: its test messages, the beacon table, every
// prefix and suffix of the short lists and a few hundred random messages
// must give jt4code's message type, channel symbols and decoded text. Also
// the stages both modes share, the errors and the byte packing.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "beacon_encoder.h"
#include "jt4_format.h"
#include "shared/testing/jt4code.h"

namespace {

using test_support::Jt4codeResult;

std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// What the library makes of a message, as jt4code says it.
struct Sent {
  int type = 0;
  std::string decoded;
  std::string symbols;  // one digit per symbol

  bool operator==(const Sent&) const = default;
};

void PrintTo(const Sent& s, std::ostream* os) {
  *os << "type " << s.type << ", \"" << s.decoded << "\", " << s.symbols;
}

Sent RunJt4code(const std::string& message) {
  const auto result = test_support::RunJt4code(JT4CODE, message);
  if (!result) return Sent{};
  return Sent{result->type, result->decoded, result->symbols};
}

Sent RunLibrary(const std::string& message) {
  Sent sent;
  jt4_source source;
  sent.type = jt4_pack_message(message.c_str(), &source);
  if (sent.type < 0) return sent;
  std::array<char, JT4_MESSAGE_LENGTH + 1> text;
  jt4_unpack_message(source.bits, text.data());
  sent.decoded = text.data();
  std::array<uint8_t, JT4_SYMBOL_COUNT> symbols;
  const int result = jt4_encode(message.c_str(), symbols.data());
  EXPECT_EQ(JT4_TYPE(result), sent.type);
  // Changed exactly when a receiver shows other than what was typed.
  const std::string typed = message.substr(0, message.find_last_not_of(' ') + 1);
  EXPECT_EQ((result & JT4_CHANGED) != 0, sent.decoded != typed) << message;
  for (uint8_t s : symbols) sent.symbols += static_cast<char>('0' + s);
  return sent;
}

class Jt4codeTest : public testing::Test {
 protected:
  void SetUp() override {
    // jt4code is a Linux program: under Wine the native suite's run
    // stands for this one.
    if (!JT4CODE_RUNS) GTEST_SKIP() << "jt4code runs only natively";
    const std::string missing =
        test_support::WsjtxToolMissing(JT4CODE, "jt4code");
    ASSERT_TRUE(missing.empty()) << missing;
  }

  // Each message as jt4code sends it; returns how many were compared.
  static int ExpectSentAsJt4code(const std::vector<std::string>& messages) {
    int compared = 0;
    for (const auto& message : messages) {
      EXPECT_EQ(RunLibrary(message), RunJt4code(message))
          << "message \"" << message << '"';
      ++compared;
    }
    return compared;
  }
};

TEST_F(Jt4codeTest, SendsJt4codesOwnTestMessages) {
  EXPECT_GE(ExpectSentAsJt4code(test_support::Jt4codeTestMessages(JT4CODE)),
            60);
}

TEST_F(Jt4codeTest, SendsTheBeaconTable) {
  std::ifstream file(JT4_MESSAGES);
  ASSERT_TRUE(file) << JT4_MESSAGES;
  std::vector<std::string> messages;
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line[0] != '#') messages.push_back(line);
  }
  EXPECT_GE(ExpectSentAsJt4code(messages), 30);
}

// Every entry of the short lists, before a call and as the second call,
// so that a wrong or misplaced entry shows.
TEST_F(Jt4codeTest, SendsEveryPrefixAndSuffixOfTheShortLists) {
  std::vector<std::string> messages;
  for (int j = 0; j < JT4_PREFIX_COUNT; ++j) {
    std::string prefix = TrimRight(std::string(&jt4_prefixes[4 * j], 4));
    messages.push_back(j % 2 == 0 ? prefix + "/G4JNT OZ7IGY"
                                  : "OZ7IGY " + prefix + "/G4JNT");
  }
  for (int j = 0; j < JT4_SUFFIX_COUNT; ++j) {
    messages.push_back(std::string("DE G4JNT/") + jt4_suffixes[j]);
  }
  EXPECT_EQ(ExpectSentAsJt4code(messages), JT4_PREFIX_COUNT + JT4_SUFFIX_COUNT);
}

// A few hundred messages with a fixed seed: strings of the alphabet, and
// messages built of calls, compound calls, locators and reports, some in
// lower case or with runs of spaces.
TEST_F(Jt4codeTest, SendsRandomMessages) {
  std::mt19937 random(20261225);
  auto pick = [&](const std::string& from) {
    return from[std::uniform_int_distribution<size_t>(0,
                                                      from.size() - 1)(random)];
  };
  auto number = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const std::string digits = "0123456789";
  auto text = [&](int low, int high) {
    std::string t;
    for (int n = number(low, high); n > 0; --n) t += pick(JT4_ALPHABET);
    return t;
  };
  auto call = [&] {
    std::string c;
    switch (number(0, 3)) {
      case 0:
        c = {pick(letters)};
        break;
      case 1:
        c = {pick(letters), pick(letters)};
        break;
      case 2:
        c = {pick(digits), pick(letters)};
        break;
      default:
        c = {pick(letters), pick(digits)};
        break;
    }
    c += pick(digits);
    for (int n = number(1, 3); n > 0; --n) c += pick(letters);
    return c;
  };
  auto compound = [&] {
    const std::string c = call();
    switch (number(0, 3)) {
      case 0: {
        const int j = number(0, JT4_PREFIX_COUNT - 1);
        return TrimRight(std::string(&jt4_prefixes[4 * j], 4)) + "/" + c;
      }
      case 1:
        return c + "/" + pick(jt4_suffixes);
      case 2:
        return text(1, 4) + "/" + c;
      default:
        return c + "/" + text(1, 3);
    }
  };
  auto third = [&]() -> std::string {
    char report[8];
    switch (number(0, 6)) {
      case 0:
        return "";
      case 1:
      case 2:
        return {pick(letters.substr(0, 18)), pick(letters.substr(0, 18)),
                pick(digits), pick(digits)};
      case 3:
        return number(0, 1) ? "RRR" : "73";
      case 4:
        std::snprintf(report, sizeof report, "%s%02d",
                      number(0, 1) ? "-" : "R-", number(1, 30));
        return report;
      default:
        std::snprintf(report, sizeof report, "%s%02d",
                      number(0, 1) ? "+" : "R+", number(0, 49));
        return report;
    }
  };
  const std::vector<std::string> first_words = {"CQ", "QRZ", "DE"};
  std::vector<std::string> messages;
  while (messages.size() < 400) {
    std::string m;
    switch (number(0, 5)) {
      case 0:
        m = text(1, 20);
        break;
      case 1:
        m = call() + " " + call() + " " + third();
        break;
      case 2:
        m = first_words[number(0, 2)] + " " + compound() + " " + third();
        break;
      case 3:
        m = number(0, 1) ? call() + " " + compound()
                         : compound() + " " + call();
        break;
      case 4:
        m = "CQ " + std::to_string(number(0, 999)) + " " + call();
        break;
      default:
        m = text(1, 8) + " " + call() + " " + third();
        break;
    }
    if (number(0, 4) == 0) {
      for (char& c : m) c = static_cast<char>(std::tolower(c));
    }
    if (number(0, 4) == 0) {
      for (size_t k = m.find(' '); k != std::string::npos;
           k = m.find(' ', k + 2)) {
        m.insert(k, 1, ' ');
      }
    }
    // jt4code sends an empty message as spaces; the library refuses it.
    if (m.find_first_not_of(' ') != std::string::npos) messages.push_back(m);
  }
  EXPECT_EQ(ExpectSentAsJt4code(messages), 400);
}

// A worked example that needs no jt4code: the fields of CQ K1ABC FN42
// (CQ, the call K1ABC, the locator FN42) and jt4code's symbols for it.
TEST(Jt4EncodeTest, SendsTheWorkedExample) {
  jt4_source source;
  ASSERT_EQ(jt4_pack_message("CQ K1ABC FN42", &source), JT4_STANDARD);
  // 262177561, 259047992 and 22632 in 28, 28 and 16 bits.
  EXPECT_EQ(std::vector<uint8_t>(source.bits, source.bits + 9),
            (std::vector<uint8_t>{0xFA, 0x08, 0x31, 0x9F, 0x70, 0xC2, 0x38,
                                  0x58, 0x68}));
  EXPECT_EQ(source.inverted_sync, 0);
  EXPECT_EQ(RunLibrary("CQ K1ABC FN42").symbols,
            "22011202332312212100020001322020200020030330112323311121002302"
            "30231333000103202333303100122213012101210131330303213030103330"
            "03213031330200132110001332311211100120033231221220131311001322"
            "22132003233231332303");
}

TEST(Jt4EncodeTest, RefusesWhatCannotBeSent) {
  std::array<uint8_t, JT4_SYMBOL_COUNT> symbols;
  symbols.fill(9);
  EXPECT_EQ(jt4_encode("", symbols.data()), JT4_EMPTY);
  EXPECT_EQ(jt4_encode("   ", symbols.data()), JT4_EMPTY);
  EXPECT_EQ(jt4_encode(nullptr, symbols.data()), JT4_EMPTY);
  EXPECT_EQ(jt4_encode("HELLO@", symbols.data()), JT4_BAD_CHARACTER);
  EXPECT_EQ(jt4_encode("CQ K1ABC FN42\t", symbols.data()), JT4_BAD_CHARACTER);
  // Past the 22 characters read, too.
  EXPECT_EQ(jt4_encode("CQ K1ABC FN42 ABCDEFGHIJK_", symbols.data()),
            JT4_BAD_CHARACTER);
  EXPECT_EQ(jt4_encode("\xC3\xA9", symbols.data()), JT4_BAD_CHARACTER);
  for (uint8_t s : symbols) ASSERT_EQ(s, 9) << "symbols written";
}

TEST(Jt4EncodeTest, PacksFourSymbolsToAByte) {
  std::array<uint8_t, JT4_SYMBOL_COUNT> symbols;
  for (size_t k = 0; k < symbols.size(); ++k) symbols[k] = k % 4;
  std::array<uint8_t, JT4_SYMBOL_BYTE_COUNT> bytes;
  jt4_pack_symbols(symbols.data(), bytes.data());
  for (size_t k = 0; k + 1 < bytes.size(); ++k) EXPECT_EQ(bytes[k], 0x1B);
  // Symbols 204 and 205 (0 and 1) in the top four bits of byte 51.
  EXPECT_EQ(bytes[51], 0x10);
}

// The order a receiver is given is the order the interleaver sends in.
TEST(SharedStagesTest, InterleaveOrderIsTheInterleaversOrder) {
  for (uint16_t count : {PI4_SYMBOL_COUNT, JT4_SYMBOL_COUNT}) {
    std::vector<uint8_t> order(count);
    beacon_interleave_order(count, order.data());
    for (uint16_t k = 0; k < count; ++k) {
      std::vector<uint8_t> bits(count, 0);
      bits[k] = 1;
      beacon_interleave(bits.data(), count);
      ASSERT_EQ(bits[order[k]], 1) << "bit " << k << " of " << count;
    }
  }
}

TEST(SharedStagesTest, UnpacksPi4Messages) {
  std::array<char, PI4_MESSAGE_LENGTH + 1> text;
  for (const char* message : {"PI4 TEST", "00000000", "////////", "G4JNT/P "}) {
    char normal[PI4_MESSAGE_LENGTH];
    pi4_normalise_message(message, normal);
    pi4_unpack_message(pi4_pack_message(normal), text.data());
    EXPECT_STREQ(text.data(), message);
  }
}

}  // namespace
