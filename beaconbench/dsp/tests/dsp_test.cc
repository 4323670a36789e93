// SPDX-License-Identifier: GPL-3.0-or-later
// The DSP blocks on inputs whose answers are known in closed form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <random>
#include <vector>

#include "beaconbench/dsp/bessel.h"
#include "beaconbench/dsp/noise_floor.h"
#include "beaconbench/dsp/peak.h"
#include "beaconbench/dsp/snr.h"

namespace beaconbench {
namespace {

// Powers of noise alone in a bin: exponentially distributed about `mean`.
std::vector<double> NoisePowers(double mean, int count, unsigned seed) {
  std::mt19937_64 random(seed);
  std::exponential_distribution<double> power(1 / mean);
  std::vector<double> powers(count);
  for (double& p : powers) p = power(random);
  return powers;
}

// The median by its histogram is nth_element's value of rank n / 2, for
// few values and many, odd and even counts, ties, equal values and a
// long tail (a strong signal's scores far above the rest).
// ln I0 on both sides of where its two approximations meet, and far out.
TEST(LogBesselI0Test, IsTheLibrarysWithinItsError) {
  for (const double x : {0.0, 0.3, 1.0, 3.7499, 3.75, 5.0, 20.0, 300.0}) {
    EXPECT_NEAR(LogBesselI0(x), std::log(std::cyl_bessel_i(0.0, x)), 1e-6) << x;
  }
  EXPECT_NEAR(LogBesselI0(1e4), 1e4 - 0.5 * std::log(2e4 * std::numbers::pi),
              1e-4);
}

TEST(MedianTest, IsTheValueOfTheMiddleRank) {
  std::mt19937_64 random(3);
  std::exponential_distribution<float> noise(1);
  const auto check = [](std::vector<float> values, const char* name) {
    const double median = Median<float>(values);
    std::nth_element(values.begin(), values.begin() + values.size() / 2,
                     values.end());
    EXPECT_EQ(median, values[values.size() / 2]) << name;
  };
  for (const int n : {1, 2, 1001, 100000, 100001}) {
    std::vector<float> values(n);
    for (float& v : values) v = noise(random);
    check(values, "noise");
    for (int k = 0; k < n / 100; ++k) values[k] = 1e6f * (k + 1);
    check(values, "tail");
    for (float& v : values) v = std::round(v * 2);
    check(values, "ties");
  }
  check(std::vector<float>(50000, 2.5f), "equal");
  EXPECT_EQ(Median<double>({}), 0);
}

TEST(NoiseFloorTest, IsTheMeanOfNoiseAlone) {
  // The median of 20001 such powers lies within 2 % of ln 2 times the
  // mean (its spread is about 1.4 / sqrt(n) of it).
  for (const double mean : {1e-6, 1.0, 350.0}) {
    const double floor = NoiseFloor(NoisePowers(mean, 20001, 7));
    EXPECT_NEAR(floor / mean, 1, 0.02) << mean;
  }
  // Float powers, as the spectrograms keep them, alike.
  const std::vector<double> noise = NoisePowers(2, 20001, 8);
  EXPECT_NEAR(NoiseFloor(std::vector<float>(noise.begin(), noise.end())), 2,
              0.04);
}

TEST(NoiseFloorTest, HardlyMovesForAFewStrongSignals) {
  // One power in twenty a strong tone: the median moves to the 0.526
  // quantile of the noise, 8 % above its median; a mean would be 50
  // times the noise.
  std::vector<double> powers = NoisePowers(1, 20000, 9);
  for (std::size_t i = 0; i < powers.size(); i += 20) powers[i] = 1000;
  EXPECT_NEAR(NoiseFloor(powers), 1.08, 0.04);
  EXPECT_EQ(NoiseFloor(std::vector<double>{}), 0);
}

struct PeakCase {
  double vertex;  // of the parabola, in steps from the middle sample
  double limit;
  std::optional<double> found;
};

class ParabolicPeakTest : public testing::TestWithParam<PeakCase> {};

TEST_P(ParabolicPeakTest, FindsTheVertexOfThreeSamples) {
  const PeakCase& c = GetParam();
  // y = 5 - 2 (x - vertex)^2 at -1, 0 and 1.
  const auto y = [&](double x) {
    return 5 - 2 * (x - c.vertex) * (x - c.vertex);
  };
  const std::optional<double> found = ParabolicPeak(y(-1), y(0), y(1), c.limit);
  ASSERT_TRUE(found.has_value());
  EXPECT_NEAR(*found, *c.found, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParabolicPeakTest,
    testing::Values(PeakCase{0, 0.5, 0}, PeakCase{0.3, 0.5, 0.3},
                    PeakCase{-0.45, 0.5, -0.45},
                    // Beyond the limit it stops there.
                    PeakCase{0.8, 0.5, 0.5}, PeakCase{-3, 0.5, -0.5},
                    PeakCase{0.8, 1, 0.8}, PeakCase{-3, 1, -1}));

TEST(ParabolicPeakTest, FindsNoPeakWhereTheSamplesDoNotBendDown) {
  EXPECT_FALSE(ParabolicPeak(1, 1, 1).has_value());  // level
  EXPECT_FALSE(ParabolicPeak(1, 2, 3).has_value());  // a straight line
  EXPECT_FALSE(ParabolicPeak(3, 1, 2).has_value());  // a valley
}

TEST(MaximizeTest, NarrowsToThePeakByTheGoldenRatio) {
  const double r = (std::sqrt(5.0) - 1) / 2;
  for (const double peak : {0.37, 0.01, 0.99}) {
    int calls = 0;
    const auto f = [&](double x) {
      ++calls;
      return -std::abs(x - peak);  // one peak, not smooth there
    };
    for (const int steps : {6, 14, 20}) {
      calls = 0;
      const double x = Maximize(0, 1, f, steps);
      // The last interval is r^steps wide, and holds the peak.
      EXPECT_LE(std::abs(x - peak), std::pow(r, steps) / 2 + 1e-12)
          << peak << " " << steps;
      // One new point a step: the other is the last step's.
      EXPECT_EQ(calls, steps + 2);
    }
  }
}

TEST(MaximizeTest, EndsAtTheEdgeWhereTheFunctionOnlyRises) {
  const double x = Maximize(
      2, 3, [](double v) { return v; }, 20);
  EXPECT_NEAR(x, 3, 1e-4);
}

TEST(SnrTest, StatesTheToneAboveTheNoiseIn2500Hz) {
  // A PI4 symbol is 1/5.859375 s long: 2500 Hz hold 426.7 bins of it. A
  // tone of 4.267 noise bins above the noise is at -20 dB.
  const double symbol_s = 1 / 5.859375;
  for (const double snr : {-30.0, -20.0, -3.0, 10.0}) {
    const double tone = 2500 * symbol_s * std::pow(10, snr / 10);
    EXPECT_NEAR(SnrIn2500Hz(1 + tone, symbol_s), snr, 1e-9) << snr;
  }
  // Noise alone, or less: a thousandth of a bin, not minus infinity.
  const double floor = 10 * std::log10(1e-3 / (2500 * symbol_s));
  EXPECT_DOUBLE_EQ(SnrIn2500Hz(1, symbol_s), floor);
  EXPECT_DOUBLE_EQ(SnrIn2500Hz(0.5, symbol_s), floor);
}

}  // namespace
}  // namespace beaconbench
