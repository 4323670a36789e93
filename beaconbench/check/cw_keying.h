// SPDX-License-Identifier: GPL-3.0-or-later
// The most likely Morse text of a keyed signal cut into slots of one unit,
// from soft decisions over the whole keying, and how sure it is.
#ifndef BEACONBENCH_CHECK_CW_KEYING_H_
#define BEACONBENCH_CHECK_CW_KEYING_H_

#include <array>
#include <string>
#include <vector>

#include "beaconbench/beacon/morse.h"

namespace beaconbench {

// The log-likelihood ratios, against noise alone, of the key down and of
// the key up in the n slots from slot k, for the run lengths of PARIS
// timing: down[i][k] for n = 1 and 3 (a dot, a dash), up[i][k] for n = 1,
// 3 and 7 (the gaps in a character, between characters, between words).
// A silent slot (before and after the keying) scores 0.
struct SlotScores {
  int slots = 0;
  std::array<std::vector<double>, 2> down;
  std::array<std::vector<double>, 3> up;
};

struct MorseText {
  std::string text;  // empty where no keying fits
  Keying keying;
  int start = 0;  // the slot of the first key-down
  // The log-likelihood ratio of the best keying, and the log of the sum
  // of exp(ratio) over every keying: exp(score - log_total) is the best
  // keying's posterior probability among all, each equally likely before.
  double score = 0;
  double log_total = 0;
};

// The keying of most likelihood among those that spell a text of the
// Morse table's characters and spaces, between silences: the Viterbi
// algorithm over runs (a semi-Markov chain) whose state is the place in
// the table's code tree, so that only codes the table has can end a
// character. The same recursion with sums for maxima (the forward
// algorithm) gives log_total, where asked for (else it is left 0).
MorseText MostLikelyText(const SlotScores& scores, bool with_total = true);

}  // namespace beaconbench

#endif  // BEACONBENCH_CHECK_CW_KEYING_H_
