// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/dsp/ramp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "beaconbench/dsp/tone_power.h"

namespace beaconbench {
namespace {

constexpr double kRate = 12000;

// A tone of amplitude 1 that starts at f0 Hz at time t0 and moves by
// hz_per_s.
std::vector<float> Chirp(int n, double f0, double hz_per_s, double t0) {
  std::vector<float> x(n);
  for (int i = 0; i < n; ++i) {
    const double t = i / kRate - t0;
    x[i] = static_cast<float>(
        std::cos(2 * std::numbers::pi * (f0 * t + hz_per_s * t * t / 2)));
  }
  return x;
}

TEST(AnalyticSignalTest, KeepsTheSignalAsItsRealPart) {
  const std::vector<float> x = Chirp(4001, 1000, 0, 0);
  const auto z = AnalyticSignal(x);
  for (int i = 100; i < 3900; i += 97) {
    EXPECT_NEAR(z[i].real(), x[i], 1e-3);
    EXPECT_NEAR(std::abs(z[i]), 1, 1e-2);  // a tone's envelope is steady
  }
}

// A tone drifting 5 Hz a second over 10 s (50 Hz) has its power at f0 in
// every second once the ramp is out, and none left a few Hz away.
TEST(RemoveRampTest, MakesADriftingToneSteady) {
  const int n = static_cast<int>(10 * kRate);
  const double t0 = 2;
  const std::vector<float> y =
      RemoveRamp(AnalyticSignal(Chirp(n, 1500, 5, t0)), kRate, 5, t0);
  const double full = 0.25 * kRate * kRate;  // (A L / 2)^2 over 1 s
  for (double start = 0.5; start < 9; start += 1) {
    EXPECT_GT(TonePower(y, kRate, start, 1, 1500), 0.95 * full) << start;
    EXPECT_LT(TonePower(y, kRate, start, 1, 1503), 0.01 * full) << start;
  }
}

// Over a long recording the turn stays exact: a steady 1 comes out as
// cos(pi hz_per_s (t - t0)^2) to the last of two minutes' samples.
TEST(RemoveRampTest, StaysExactOverLongRecordings) {
  const int n = static_cast<int>(120 * kRate);
  const std::vector<std::complex<float>> ones(n, 1.0f);
  const double hz_per_s = -3.4, t0 = 47.5;
  const std::vector<float> y = RemoveRamp(ones, kRate, hz_per_s, t0);
  for (int i = 0; i < n; i += 9973) {
    const double t = i / kRate - t0;
    EXPECT_NEAR(y[i], std::cos(std::numbers::pi * hz_per_s * t * t), 1e-5)
        << i;
  }
  EXPECT_NEAR(y[n - 1],
              std::cos(std::numbers::pi * hz_per_s * std::pow((n - 1) / kRate - t0, 2)),
              1e-5);
}

}  // namespace
}  // namespace beaconbench
