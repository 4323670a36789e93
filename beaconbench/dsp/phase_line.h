// SPDX-License-Identifier: GPL-3.0-or-later
// The phase of a tone that a phase-continuous oscillator keys on and off,
// from its DFT sums over a run of equal slots, and how closely the slots
// follow it.
#ifndef BEACONBENCH_DSP_PHASE_LINE_H_
#define BEACONBENCH_DSP_PHASE_LINE_H_

#include <complex>
#include <span>

namespace beaconbench {

// A straight line of phase over the slots, theta(k) = c + alpha k: the
// tone a little off the frequency the sums were taken at turns by alpha
// a slot. Of all |alpha| <= reach, the one where
//   S(alpha) = sum over k of z(k) e^(-i alpha k)
// is largest in magnitude (a grid a quarter of S's main lobe apart, then
// a golden-section search between its neighbours); c = arg S there.
// Slots where the tone is off add only noise to S.
struct PhaseLine {
  double c = 0;
  double alpha = 0;
  double power = 0;  // |S(alpha)|^2
};
PhaseLine FitPhaseLine(std::span<const std::complex<double>> z, double reach);

// The concentration kappa of a von Mises distribution of phase errors,
//   p(phi) = e^(kappa cos phi) / (2 pi I0(kappa)),
// whose mean resultant length E[cos phi] = I1(kappa) / I0(kappa) is r
// (0 <= r < 1): Best and Fisher's approximation of that inverse, within
// a few per cent, 0 at r = 0 and growing as 1 / (2 (1 - r)) towards 1.
double PhaseConcentration(double r);

}  // namespace beaconbench

#endif  // BEACONBENCH_DSP_PHASE_LINE_H_
