// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/dsp/phase_line.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "beaconbench/dsp/peak.h"

namespace beaconbench {
namespace {

// The golden-section steps between the grid's neighbours: a 1/76 of its
// step, far finer than the phase the slots' noise leaves.
constexpr int kSteps = 9;

// S(alpha) by recurrence: the phasor steps by e^(-i alpha) a slot, so the sum needs one cosine and
// sine however long z is.
std::complex<double> TurnedSum(std::span<const std::complex<double>> z,
                               double alpha) {
  std::complex<double> sum = 0;
  const std::complex<double> turn = std::polar(1.0, -alpha);
  std::complex<double> phasor = 1;
  for (const std::complex<double>& value : z) {
    sum += value * phasor;
    phasor *= turn;
  }
  return sum;
}

}  // namespace

PhaseLine FitPhaseLine(std::span<const std::complex<double>> z, double reach) {
  PhaseLine line;
  if (z.empty()) return line;
  const auto power = [&](double alpha) {
    return std::norm(TurnedSum(z, alpha));
  };
  // S's main lobe is 4 pi / n wide.
  const double step = std::numbers::pi / (2.0 * static_cast<double>(z.size()));
  // The grid goes outwards from 0 and a tie keeps the earlier alpha. With 8 slots the step is pi /
  // 16, about 0.196, and a reach of 0.5 tries 0, +-0.196 and +-0.393.
  double best = 0, best_power = power(0);
  for (double alpha = step; alpha <= reach; alpha += step) {
    for (const double a : {alpha, -alpha}) {
      const double p = power(a);
      if (p > best_power) {
        best_power = p;
        best = a;
      }
    }
  }
  line.alpha = Maximize(best - step, best + step, power, kSteps);
  // Maximize returns the middle of its last interval, where power was not evaluated, so the sum is
  // taken anew there.
  const std::complex<double> sum = TurnedSum(z, line.alpha);
  line.power = std::norm(sum);
  line.c = std::arg(sum);
  return line;
}

double PhaseConcentration(double r) {
  // The last branch divides by r (1 - r) (3 - r), which is 0 at r = 1; the cap at 0.999 holds the
  // result to about 500.
  r = std::clamp(r, 0.0, 0.999);
  if (r < 0.53) return 2 * r + r * r * r + 5 * std::pow(r, 5) / 6;
  if (r < 0.85) return -0.4 + 1.39 * r + 0.43 / (1 - r);
  return 1 / (r * r * r - 4 * r * r + 3 * r);
}

}  // namespace beaconbench
