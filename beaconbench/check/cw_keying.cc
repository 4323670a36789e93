// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/check/cw_keying.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

namespace beaconbench {
namespace {

constexpr double kNever = -std::numeric_limits<double>::infinity();

// The Morse table's codes as a tree: node 0 is the empty code, each node's
// children add a dot or a dash, and a node whose code is a character's
// holds it.
struct CodeTree {
  std::vector<std::array<int, 2>> children{{-1, -1}};
  std::vector<char> character{0};
};

const CodeTree& MorseTree() {
  static const CodeTree tree = [] {
    CodeTree t;
    for (int c = ' ' + 1; c < 0x7f; ++c) {
      const std::string_view code = MorseCodeOf(static_cast<char>(c));
      if (code.empty() || (c >= 'a' && c <= 'z')) continue;
      int node = 0;
      for (const char element : code) {
        const int e = element == '-' ? 1 : 0;
        if (t.children[node][e] < 0) {
          t.children[node][e] = static_cast<int>(t.children.size());
          t.children.push_back({-1, -1});
          t.character.push_back(0);
        }
        node = t.children[node][e];
      }
      t.character[node] = static_cast<char>(c);
    }
    return t;
  }();
  return tree;
}

constexpr int kDownUnits[2] = {DotUnits, DashUnits};
constexpr int kUpUnits[3] = {ElementGapUnits, CharacterGapUnits, WordGapUnits};

// How a state was reached: the run into it and the node before it.
struct Back {
  int from = -1;  // the node before; -1 for the start of the keying
  int run = 0;    // the index into kDownUnits or kUpUnits
};

// One of the two recursions over slots and tree nodes: `ready` holds the
// best (or summed) score of the slots before k with a key-down to come
// from a node, `after` that of those ending with a key-down into it.
// Combine is max for the Viterbi algorithm and log-sum-exp for the forward
// algorithm.
template <typename Combine>
struct KeyingTrellis {
  KeyingTrellis(const SlotScores& scores, Combine combine)
      : s(scores),
        nodes(static_cast<int>(MorseTree().children.size())),
        ready(Size(), kNever),
        after(Size(), kNever),
        ready_back(Size()),
        after_back(Size()),
        add(combine) {}

  std::size_t Size() const {
    return static_cast<std::size_t>(s.slots + 1) * nodes;
  }
  std::size_t At(int k, int node) const {
    return static_cast<std::size_t>(k) * nodes + node;
  }
  // Offers `score` for a state; keeps where it came from when it is the
  // best so far.
  void Offer(std::vector<double>& state, std::vector<Back>& back, int k,
             int node, double score, Back from) {
    double& held = state[At(k, node)];
    if (score > held) back[At(k, node)] = from;
    held = add(held, score);
  }
  void Run() {
    const CodeTree& tree = MorseTree();
    for (int k = 0; k <= s.slots; ++k) {
      // Silence before the keying: any slot may start it.
      Offer(ready, ready_back, k, 0, 0, {});
      for (int t = 0; t < nodes; ++t) {
        const double r = ready[At(k, t)];
        for (int e = 0; e < 2 && r > kNever; ++e) {
          const int child = tree.children[t][e];
          if (child < 0 || k + kDownUnits[e] > s.slots) continue;
          Offer(after, after_back, k + kDownUnits[e], child, r + s.down[e][k],
                {t, e});
        }
        const double a = after[At(k, t)];
        if (a == kNever) continue;
        if (k + 1 <= s.slots &&
            (tree.children[t][0] >= 0 || tree.children[t][1] >= 0)) {
          Offer(ready, ready_back, k + 1, t, a + s.up[0][k], {t, 0});
        }
        for (int g = 1; g < 3 && tree.character[t] != 0; ++g) {
          if (k + kUpUnits[g] > s.slots) continue;
          Offer(ready, ready_back, k + kUpUnits[g], 0, a + s.up[g][k], {t, g});
        }
      }
    }
  }

  const SlotScores& s;
  int nodes;
  std::vector<double> ready, after;
  std::vector<Back> ready_back, after_back;
  Combine add;
};

double LogSumExp(double a, double b) {
  if (a == kNever) return b;
  if (b == kNever) return a;
  const double high = std::max(a, b);
  return high + std::log1p(std::exp(std::min(a, b) - high));
}

}  // namespace

MorseText MostLikelyText(const SlotScores& scores, bool with_total) {
  MorseText best;
  const CodeTree& tree = MorseTree();
  const auto max = [](double a, double b) { return std::max(a, b); };
  KeyingTrellis viterbi(scores, max);
  viterbi.Run();
  std::optional<KeyingTrellis<decltype(&LogSumExp)>> forward;
  if (with_total) {
    forward.emplace(scores, &LogSumExp);
    forward->Run();
  }
  // Silence after the keying: it may end with any key-down that closes a
  // character.
  int end_k = -1, end_t = 0;
  best.score = kNever;
  best.log_total = kNever;
  for (int k = 0; k <= scores.slots; ++k) {
    for (int t = 1; t < viterbi.nodes; ++t) {
      if (tree.character[t] == 0) continue;
      if (with_total) {
        best.log_total =
            LogSumExp(best.log_total, forward->after[forward->At(k, t)]);
      }
      if (viterbi.after[viterbi.At(k, t)] > best.score) {
        best.score = viterbi.after[viterbi.At(k, t)];
        end_k = k;
        end_t = t;
      }
    }
  }
  if (!with_total) best.log_total = 0;
  if (end_k < 0 || best.score == kNever) return best;
  // Back along the runs: a key-down into each node, then the gap or the
  // start before it.
  int k = end_k, t = end_t;
  while (true) {
    const Back down = viterbi.after_back[viterbi.At(k, t)];
    k -= kDownUnits[down.run];
    best.keying.insert(best.keying.begin(), {true, kDownUnits[down.run]});
    t = down.from;
    const Back up = viterbi.ready_back[viterbi.At(k, t)];
    if (up.from < 0) break;
    k -= kUpUnits[up.run];
    best.keying.insert(best.keying.begin(), {false, kUpUnits[up.run]});
    t = up.from;
  }
  best.start = k;
  best.text = ReadKeying(best.keying);
  return best;
}

}  // namespace beaconbench
