// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/dsp/phase_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

namespace beaconbench {
namespace {

// Slots of a tone turning by alpha a slot from phase c, keyed off in
// every third slot, in complex noise of E|n|^2 = 1.
std::vector<std::complex<double>> KeyedSlots(int n, double c, double alpha,
                                             double amplitude, int seed) {
  std::mt19937_64 random(seed);
  std::normal_distribution<double> gauss(0, std::sqrt(0.5));
  std::vector<std::complex<double>> z(n);
  for (int k = 0; k < n; ++k) {
    const double on = k % 3 == 2 ? 0 : amplitude;
    z[k] = std::polar(on, c + alpha * k) +
           std::complex<double>(gauss(random), gauss(random));
  }
  return z;
}

TEST(FitPhaseLineTest, FindsTheTurnAndThePhaseOfAKeyedTone) {
  for (const double alpha : {0.0, 0.013, -0.04, 0.07}) {
    const auto z = KeyedSlots(180, 2.0, alpha, 1.5, 1);
    const PhaseLine line = FitPhaseLine(z, 0.1);
    EXPECT_NEAR(line.alpha, alpha, 2e-3) << alpha;
    // The phase at the middle slot, where the line's error is least.
    const double middle = line.c + line.alpha * 90 - (2.0 + alpha * 90);
    EXPECT_NEAR(std::remainder(middle, 2 * std::numbers::pi), 0, 0.1) << alpha;
    // Two thirds of the slots hold the tone in phase; the noise's sum
    // spreads by 13.4.
    EXPECT_NEAR(std::sqrt(line.power), 120 * 1.5, 40) << alpha;
  }
}

TEST(FitPhaseLineTest, StaysWithinItsReach) {
  const auto z = KeyedSlots(100, 0, 0.5, 2, 2);
  EXPECT_LE(std::fabs(FitPhaseLine(z, 0.1).alpha), 0.1 + 1e-9);
  EXPECT_EQ(FitPhaseLine({}, 0.1).power, 0);
}

// The mean resultant length of von Mises phases, I1(kappa) / I0(kappa),
// back to kappa.
TEST(PhaseConcentrationTest, InvertsTheMeanResultantLength) {
  EXPECT_EQ(PhaseConcentration(0), 0);
  for (const double kappa : {0.3, 1.0, 2.0, 4.0, 10.0, 30.0}) {
    const double r =
        std::cyl_bessel_i(1.0, kappa) / std::cyl_bessel_i(0.0, kappa);
    EXPECT_NEAR(PhaseConcentration(r), kappa, 0.05 * kappa) << kappa;
  }
}

}  // namespace
}  // namespace beaconbench
