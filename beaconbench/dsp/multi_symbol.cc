// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/dsp/multi_symbol.h"

#include <algorithm>
#include <cmath>

namespace beaconbench {
namespace {

// ln(e^a + e^b) without overflow.
double LogSum(double a, double b) {
  const double high = std::max(a, b);
  // The exponent is at most 0, so exp cannot overflow, and a sum still at -INFINITY adds nothing.
  // One argument must be finite: two infinities would subtract to NaN.
  return high + std::log1p(std::exp(std::min(a, b) - high));
}

// llr_k over the window [first, last], its hypotheses as the bits of h.
float WindowLlr(std::span<const BinarySymbol> symbols, double root_rho,
                int first, int last, int k) {
  const int width = last - first + 1;
  double one = -INFINITY, zero = -INFINITY;
  // Each h is one choice of signals, bit m - first for symbol m: half_width 2 gives 5 symbols and
  // 32 sums, and each further step of half_width quadruples them.
  for (unsigned h = 0; h < 1u << width; ++h) {
    std::complex<float> sum = 0, turn = 1;
    for (int m = first; m <= last; ++m) {
      const int s = h >> (m - first) & 1;
      sum += symbols[m].sums[s] * turn;
      // Updated after the sum, so that symbol m is turned back only by the symbols before it.
      turn *= std::conj(symbols[m].turns[s]);
    }
    const double metric = LogBesselI0(2 * root_rho * std::abs(sum));
    if (h >> (k - first) & 1) {
      one = LogSum(one, metric);
    } else {
      zero = LogSum(zero, metric);
    }
  }
  // The factor e^(-|W| rho) is common to both sums and cancels here.
  return static_cast<float>(one - zero);
}

}  // namespace

std::vector<float> MultiSymbolLlrs(std::span<const BinarySymbol> symbols,
                                   double rho, int half_width) {
  const int n = static_cast<int>(symbols.size());
  const double root_rho = std::sqrt(rho);
  std::vector<float> llrs(symbols.size());
  for (int k = 0; k < n; ++k) {
    llrs[k] = WindowLlr(symbols, root_rho, std::max(0, k - half_width),
                        std::min(n - 1, k + half_width), k);
  }
  return llrs;
}

}  // namespace beaconbench
