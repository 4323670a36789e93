// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/check/fano.h"

#include <bit>
#include <cmath>
#include <limits>
#include <utility>

namespace beaconbench {
namespace {

constexpr int kFlushBits = 31;
constexpr float kNoBranch = -std::numeric_limits<float>::infinity();

// A node of the code tree on the path being explored: the encoder's
// register after the branches that lead to it (the newest input bit in
// bit 0) and the path metric there. Its two branches are ordered best
// first; `tried` is the one being explored.
struct Node {
  std::uint32_t reg = 0;
  float metric = 0;
  std::array<float, 2> branch_metric{};
  std::array<std::uint8_t, 2> branch_bit{};
  int tried = 0;
};

}  // namespace

std::array<float, 2> FanoBitMetric(float llr, float bias) {
  // log2(p(r|b) / ((p(r|0) + p(r|1)) / 2)) - bias, with
  // p(r|1) / p(r|0) = e^llr.
  const double zero = 1 - std::log2(1 + std::exp(double{llr})) - bias;
  const double one = 1 - std::log2(1 + std::exp(-double{llr})) - bias;
  return {static_cast<float>(zero), static_cast<float>(one)};
}

FanoResult FanoDecode(
    const std::vector<std::array<float, 2>>& coded_bit_metrics,
    int message_bits, const Polynomials& polynomials, float step,
    long max_cycles) {
  const int depth = message_bits + kFlushBits;
  std::vector<Node> path(depth + 1);

  // The two branches out of path[d], best first; during the flush only
  // the 0 branch exists.
  auto expand = [&](int d) {
    Node& node = path[d];
    std::array<float, 2> metric{kNoBranch, kNoBranch};
    for (int bit = 0; bit < (d < message_bits ? 2 : 1); ++bit) {
      const std::uint32_t reg = node.reg << 1 | bit;
      const int first = std::popcount(reg & polynomials[0]) & 1;
      const int second = std::popcount(reg & polynomials[1]) & 1;
      metric[bit] = coded_bit_metrics[2 * d][first] +
                    coded_bit_metrics[2 * d + 1][second];
    }
    const int best = metric[1] > metric[0] ? 1 : 0;
    node.branch_bit = {static_cast<std::uint8_t>(best),
                       static_cast<std::uint8_t>(1 - best)};
    node.branch_metric = {metric[best], metric[1 - best]};
    node.tried = 0;
  };

  FanoResult result;
  float threshold = 0;
  int d = 0;
  expand(0);
  for (result.cycles = 0; result.cycles < max_cycles; ++result.cycles) {
    Node& node = path[d];
    const float forward = node.metric + node.branch_metric[node.tried];
    if (forward >= threshold) {
      // Move forward; on a node's first visit tighten the threshold as
      // far as its metric allows.
      Node& next = path[d + 1];
      next.reg = node.reg << 1 | node.branch_bit[node.tried];
      next.metric = forward;
      if (node.metric < threshold + step) {
        while (forward >= threshold + step) threshold += step;
      }
      ++d;
      if (d == depth) {
        result.complete = true;
        result.metric = forward;
        result.bits.resize(message_bits);
        for (int k = 0; k < message_bits; ++k) {
          result.bits[k] = path[k + 1].reg & 1;
        }
        return result;
      }
      expand(d);
      continue;
    }
    // Look back: move back while the node behind stays above the
    // threshold and no second branch is left to try; otherwise loosen the
    // threshold and look forward again from here.
    for (;;) {
      if (d == 0 || path[d - 1].metric < threshold) {
        threshold -= step;
        path[d].tried = 0;
        break;
      }
      --d;
      if (path[d].tried == 0 && path[d].branch_metric[1] != kNoBranch) {
        path[d].tried = 1;
        break;
      }
    }
  }
  return result;
}

ParityChecks CheckParity(const std::vector<float>& llrs, int message_bits,
                         const Polynomials& polynomials, double most_doubt) {
  const int length = message_bits + kFlushBits;
  // Each bit's hard decision and 1 - 2 p.
  const auto bit = [&](int half, int n) {
    const float llr = llrs[2 * n + half];
    return std::pair<bool, double>(llr > 0,
                                   std::tanh(std::abs(double{llr}) / 2));
  };
  ParityChecks result;
  for (int n = 0; n < length + kFlushBits; ++n) {
    bool parity = false;
    double sure = 1;
    for (int k = 0; k <= kFlushBits && k <= n; ++k) {
      if (n - k >= length) continue;
      for (int half = 0; half < 2; ++half) {
        if (!(polynomials[1 - half] >> k & 1)) continue;
        const auto [one, certainty] = bit(half, n - k);
        parity ^= one;
        sure *= certainty;
      }
    }
    if ((1 - sure) / 2 > most_doubt) continue;
    ++result.reliable;
    result.failed += parity;
  }
  return result;
}

}  // namespace beaconbench
