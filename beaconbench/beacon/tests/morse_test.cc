// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/beacon/morse.h"

#include <gtest/gtest.h>

namespace beaconbench {
namespace {

// Checks Morse keying by its length in units, by its exact runs and by reading it back as text.
// The round trip takes its characters from the table itself, while runs built by hand cover a code
// the table lacks.
TEST(MorseTest, KeysPARISInFiftyUnitsWithTheWordGap) {
  // P .--.  A .-  R .-.  I ..  S ...: 43 units of characters and gaps, and
  // the word gap before the next word makes the 50 units of the timing.
  const Keying paris = KeyText("PARIS");
  // The letters take 11, 5, 7, 3 and 5 units, 31 in all, and the four character gaps add 12.
  EXPECT_EQ(KeyingUnits(paris), 43);
  EXPECT_EQ(KeyingUnits(KeyText("PARIS PARIS")), 43 + WordGapUnits + 43);
  EXPECT_DOUBLE_EQ(UnitSeconds(12), 0.1);
}

TEST(MorseTest, KeysRunsWithTheirGaps) {
  const Keying keying = KeyText(" a  e ");
  const Keying expected = {
      {true, 1}, {false, 1}, {true, 3}, {false, 7}, {true, 1}};
  EXPECT_EQ(keying, expected);
  EXPECT_TRUE(KeyText("   ").empty());
}

TEST(MorseTest, ReadsBackEverySendableCharacter) {
  std::string all;
  for (int c = 1; c < 128; ++c) {
    // Small letters are left out because they read back as capitals and would break the comparison
    // with the input.
    if (c != ' ' && !MorseCodeOf(static_cast<char>(c)).empty() &&
        !(c >= 'a' && c <= 'z')) {
      all += static_cast<char>(c);
    }
  }
  EXPECT_EQ(all.size(), 52u);
  // This holds only while no two characters share a code, since the reader returns the first
  // match.
  EXPECT_EQ(ReadKeying(KeyText(all)), all);
  EXPECT_EQ(ReadKeying(KeyText("de dl0abc/b jo62qm")), "DE DL0ABC/B JO62QM");
}

TEST(MorseTest, NamesWhatItCannotSendAndReadsUnknownCodesAsStar) {
  EXPECT_EQ(FirstUnsendable("DL0ABC JO62"), std::nullopt);
  EXPECT_EQ(FirstUnsendable("DL0ABC #1"), '#');
  EXPECT_EQ(FirstUnsendable("\xc3\xa4"), '\xc3');
  EXPECT_EQ(CharacterOfMorse("...---..."), std::nullopt);
  // Seven dots one unit apart form a single code, so one star comes back, not seven.
  EXPECT_EQ(ReadKeying({{true, 1},
                        {false, 1},
                        {true, 1},
                        {false, 1},
                        {true, 1},
                        {false, 1},
                        {true, 1},
                        {false, 1},
                        {true, 1},
                        {false, 1},
                        {true, 1},
                        {false, 1},
                        {true, 1}}),
            "*");
}

}  // namespace
}  // namespace beaconbench
