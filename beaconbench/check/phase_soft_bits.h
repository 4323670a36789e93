// SPDX-License-Identifier: GPL-3.0-or-later
// The soft data bits of a transmission whose carrier keeps its phase from
// symbol to symbol, as a DDS beacon's does: each symbol read with its
// neighbours (MultiSymbolLlrs), the phase's turn from symbol to symbol
// estimated first from the tones' sums.
#ifndef BEACONBENCH_CHECK_PHASE_SOFT_BITS_H_
#define BEACONBENCH_CHECK_PHASE_SOFT_BITS_H_

#include <complex>
#include <cstdint>
#include <span>
#include <vector>

#include "beaconbench/check/demodulate.h"
#include "beaconbench/check/transmission.h"

namespace beaconbench {

// The phase tone j gains over tone 0 in a symbol, e^(2 pi i j spacing
// symbol_seconds): 1 where the spacing is a whole number of symbol rates
// (JT4), e^(i j pi / 8) for PI4.
std::complex<float> PhaseGain(const ModeShape& shape, int tone);

// SoftBits' log-likelihood ratios from the tones' sums (MeasureToneSums),
// over a window of symbols either side where the phase holds; SoftBits'
// own where the sums show that it does not hold. Both take the signal as
// least_signal where its estimate is less (PairSignal).
std::vector<float> PhaseSoftBits(const ModeShape& shape,
                                 const std::vector<ToneSums>& sums,
                                 double least_signal = kLeastSignal);

// The same for several transmissions at one place (the minutes --average
// sums), their log-likelihood ratios summed: the phase's turn is
// estimated from all of them together, as they share the place's errors
// in frequency and start, though not their phase.
std::vector<float> SummedPhaseSoftBits(
    const ModeShape& shape, std::span<const std::vector<ToneSums>> minutes,
    double least_signal);

// How far a decoded transmission's start and tone 0 lie from where its
// tones' sums were measured, from the phase of the sent tones' sums: with
// each tone's gains before it taken out (PhaseGain), the sent tone of
// symbol k has the phase c + 2 pi hz symbol_seconds k - 2 pi spacing
// seconds j for tone j. Both are where the sum of the sent tones' sums,
// turned back by that, is largest. The start is measured so only where
// the spacing is at most two symbol rates (JT4A, JT4B), since the phase
// gives it only to within 1 / spacing; both are 0 where the sums do not
// add up clearly more than at random phases.
struct PhaseOffsets {
  double seconds = 0;
  double hz = 0;
};
PhaseOffsets MeasurePhaseOffsets(const ModeShape& shape,
                                 const std::vector<ToneSums>& sums,
                                 const std::vector<std::uint8_t>& symbols);

}  // namespace beaconbench

#endif  // BEACONBENCH_CHECK_PHASE_SOFT_BITS_H_
