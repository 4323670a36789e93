// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/dsp/multi_symbol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

namespace beaconbench {
namespace {

using Complex = std::complex<float>;

// With no neighbours the window is the symbol-by-symbol detector.
TEST(MultiSymbolLlrsTest, WithoutNeighboursIsTheSymbolBySymbolRatio) {
  const std::vector<BinarySymbol> symbols = {
      {{Complex(1.5f, 0.5f), Complex(0.2f, -0.1f)}, {1, 1}},
      {{Complex(0.1f, 0.1f), Complex(-2, 1)}, {Complex(0, 1), 1}},
      {{Complex(0, 0), Complex(0, 0)}, {1, 1}}};
  const double rho = 1.7;
  const std::vector<float> llrs = MultiSymbolLlrs(symbols, rho, 0);
  ASSERT_EQ(llrs.size(), symbols.size());
  for (std::size_t k = 0; k < symbols.size(); ++k) {
    const auto ratio = [&](int s) {
      return LogBesselI0(2 * std::sqrt(rho * std::norm(symbols[k].sums[s])));
    };
    EXPECT_NEAR(llrs[k], ratio(1) - ratio(0), 1e-5) << k;
  }
}

// Symbols of rho = 1 in noise, on a carrier of one phase that each signal
// turns by its own phasor: with two neighbours either side the soft bits
// are right more often than symbol by symbol, and only where each turn is
// applied as it happens.
struct Received {
  std::vector<BinarySymbol> symbols;
  std::vector<int> sent;
};

Received PhaseContinuous(int count, double rho, bool turns_known) {
  std::mt19937_64 random(9);
  std::normal_distribution<float> noise(0, std::sqrt(0.5f));
  std::uniform_real_distribution<double> angle(0, 2 * std::numbers::pi);
  Received r;
  double phase = angle(random);
  for (int m = 0; m < count; ++m) {
    BinarySymbol symbol;
    for (Complex& turn : symbol.turns) turn = std::polar(1.0, angle(random));
    const int s = static_cast<int>(random() & 1);
    for (int i = 0; i < 2; ++i) {
      symbol.sums[i] = Complex(noise(random), noise(random));
    }
    symbol.sums[s] += Complex(std::polar(std::sqrt(rho), phase));
    phase += std::arg(symbol.turns[s]);
    if (!turns_known) symbol.turns = {1, 1};
    r.symbols.push_back(symbol);
    r.sent.push_back(s);
  }
  return r;
}

int WrongSigns(const Received& r, int half_width) {
  const std::vector<float> llrs = MultiSymbolLlrs(r.symbols, 1, half_width);
  int wrong = 0;
  for (std::size_t m = 0; m < llrs.size(); ++m) {
    wrong += (llrs[m] > 0) != (r.sent[m] == 1);
  }
  return wrong;
}

TEST(MultiSymbolLlrsTest, NeighboursWhosePhaseHoldsCutTheErrors) {
  const Received known = PhaseContinuous(4000, 1, true);
  const int alone = WrongSigns(known, 0);
  // Symbol by symbol about 0.3 of them are wrong at rho = 1.
  EXPECT_NEAR(alone, 0.3 * 4000, 120);
  EXPECT_LT(WrongSigns(known, 2), 0.75 * alone);
  // The turns left out, the neighbours only mislead.
  EXPECT_GT(WrongSigns(PhaseContinuous(4000, 1, false), 2), alone);
}

}  // namespace
}  // namespace beaconbench
