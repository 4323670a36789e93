// SPDX-License-Identifier: GPL-3.0-or-later
// The Morse reader over slots, on scores whose keying is known.
#include "beaconbench/check/cw_keying.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace beaconbench {
namespace {

// Scores of slots keyed as `text` from slot `start` in `slots`: each slot
// the key is truly down adds `evidence` to a down run over it and takes it
// from an up run (and the other way round), silence before and after;
// with noise of spread `noise` on each slot.
SlotScores ScoresOf(std::string_view text, int start, int slots,
                    double evidence, double noise, unsigned seed) {
  std::vector<int> truth(slots, 0);  // +1 down, -1 up, 0 silent
  int k = start;
  for (const KeyRun& run : KeyText(text)) {
    for (int n = 0; n < run.units; ++n) truth[k++] = run.down ? 1 : -1;
  }
  std::mt19937_64 random(seed);
  std::normal_distribution<double> jitter(0, noise);
  std::vector<double> down(slots), up(slots);
  for (int j = 0; j < slots; ++j) {
    const double e = jitter(random);
    down[j] = (truth[j] == 1 ? evidence : -evidence) + e;
    up[j] = (truth[j] == -1 ? evidence : -evidence) - e;
  }
  SlotScores scores;
  scores.slots = slots;
  const int downs[2] = {1, 3}, ups[3] = {1, 3, 7};
  const auto sum = [&](const std::vector<double>& v, int from, int n) {
    double total = 0;
    for (int j = from; j < from + n && j < slots; ++j) total += v[j];
    return total;
  };
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < slots; ++j)
      scores.down[i].push_back(sum(down, j, downs[i]));
  }
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < slots; ++j) scores.up[i].push_back(sum(up, j, ups[i]));
  }
  return scores;
}

TEST(MostLikelyTextTest, ReadsAClearKeyingWithItsStart) {
  const MorseText read =
      MostLikelyText(ScoresOf("DL0ABC JO62", 9, 170, 6, 0, 1));
  EXPECT_EQ(read.text, "DL0ABC JO62");
  EXPECT_EQ(read.start, 9);
  EXPECT_EQ(read.keying, KeyText("DL0ABC JO62"));
  // Each keying one slot other costs 2 x 6 of log-likelihood, and there
  // are a few dozen of them: the posterior is all but 1.
  EXPECT_NEAR(std::exp(read.score - read.log_total), 1, 1e-3);
}

TEST(MostLikelyTextTest, IsUnsureWhereTheScoresSayNothing) {
  const MorseText read = MostLikelyText(ScoresOf("E", 0, 60, 0, 0, 1));
  EXPECT_LT(std::exp(read.score - read.log_total), 0.01);
}

TEST(MostLikelyTextTest, SpellsOnlyTheTablesCodes) {
  // Eight dots in a row are no character: the most likely text is made of
  // characters the table has (such as "5" and "E" ... ), never a '*'.
  SlotScores scores = ScoresOf("55", 2, 40, 3, 0, 1);
  const MorseText read = MostLikelyText(scores);
  EXPECT_EQ(read.text, "55");
  for (unsigned seed = 1; seed <= 20; ++seed) {
    const MorseText noisy = MostLikelyText(ScoresOf("HH", 2, 40, 0.5, 3, seed));
    EXPECT_EQ(noisy.text.find('*'), std::string::npos) << noisy.text;
  }
}

}  // namespace
}  // namespace beaconbench
