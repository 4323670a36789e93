// SPDX-License-Identifier: GPL-3.0-or-later
// Multi-symbol noncoherent detection of binary orthogonal signalling on a
// carrier that keeps its phase from symbol to symbol (Divsalar and Simon,
// "Multiple-symbol differential detection of MPSK", IEEE Trans. Commun.,
// 1990, applied to FSK with continuous phase).
//
// Symbol m holds one of two signals, s_m = 0 or 1; its received sums r_m[0]
// and r_m[1] are the signals' matched-filter outputs in units of the noise
// (noise alone: a complex normal value of mean power 1), so that the signal
// sent adds sqrt(rho) e^(i phi_m) to its own. Across symbol m the signal
// s_m turns the carrier by the known phasor g_m[s_m]; the carrier's phase
// is otherwise unknown and uniform, the same throughout. Over a window W of
// symbols, with the phase referred to its first, the likelihood of the
// signals s on W, against noise alone, is
//   L(s) = e^(-|W| rho) I0(2 sqrt(rho) |S(s)|),
//   S(s) = sum over m in W of r_m[s_m] prod over i in W, i < m, of
//          conj(g_i[s_i]),
// and the log-likelihood ratio of s_k = 1, every other signal of the window
// equally likely either way, is
//   llr_k = ln sum over s with s_k = 1 of I0(2 sqrt(rho) |S(s)|)
//         - ln sum over s with s_k = 0 of the same,
// on the window of the half_width symbols either side of k (fewer at the
// ends). For half_width 0 it is the symbol-by-symbol detector's
// ln I0(2 sqrt(rho |r_k[1]|^2)) - ln I0(2 sqrt(rho |r_k[0]|^2)).
#ifndef BEACONBENCH_DSP_MULTI_SYMBOL_H_
#define BEACONBENCH_DSP_MULTI_SYMBOL_H_

#include <array>
#include <complex>
#include <span>
#include <vector>

#include "beaconbench/dsp/bessel.h"

namespace beaconbench {

struct BinarySymbol {
  std::array<std::complex<float>, 2> sums;   // r_m[0], r_m[1]
  std::array<std::complex<float>, 2> turns;  // g_m[0], g_m[1]
};

// llr_k for each symbol (positive for s_k = 1), in nats.
std::vector<float> MultiSymbolLlrs(std::span<const BinarySymbol> symbols,
                                   double rho, int half_width);

}  // namespace beaconbench

#endif  // BEACONBENCH_DSP_MULTI_SYMBOL_H_
