// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared/text/jt4_alphabet.h"

#include <gtest/gtest.h>

#include <string>

namespace shared {
namespace {

// Pins down which characters count as outside JT4's alphabet, by the index of the first one, and
// which of them a refusal may print as they are.
TEST(Jt4AlphabetTest, FindsTheFirstCharacterOutside) {
  const struct {
    std::string message;
    std::size_t at;
  } cases[] = {
      {"CQ PA3ABC JO21", std::string_view::npos},
      {"cq pa3abc +-./?", std::string_view::npos},  // small letters count
      {"", std::string_view::npos},
      {"PA3ABC_ *", 6},  // the first of two
      {"z{", 1},         // just past z
      {std::string("A\0B", 3), 1},
      {"\xE9", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FirstOutsideJt4Alphabet(c.message), c.at) << c.message;
  }
}

TEST(Jt4AlphabetTest, ShowsPrintableAsciiAsItself) {
  // The bounds are exclusive: '!' (0x21) and '~' (0x7E) are the outermost characters that pass.
  for (char c : std::string("!*_~{")) EXPECT_TRUE(ShownAsItself(c)) << c;
  for (char c : std::string("\x01\x1F\x7F\xE9", 4)) {
    EXPECT_FALSE(ShownAsItself(c)) << int{c};
  }
}

}  // namespace
}  // namespace shared
