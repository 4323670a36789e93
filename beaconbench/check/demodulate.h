// SPDX-License-Identifier: GPL-3.0-or-later
// The tones of a transmission at a known start and frequency: their power
// in each symbol, the noise beside them, the soft data bits and the signal
// to noise ratio.
#ifndef BEACONBENCH_CHECK_DEMODULATE_H_
#define BEACONBENCH_CHECK_DEMODULATE_H_

#include <array>
#include <complex>
#include <cstdint>
#include <span>
#include <vector>

#include "beaconbench/check/transmission.h"
#include "beaconbench/dsp/bessel.h"

namespace beaconbench {

// The samples of symbol k: SymbolLength of them from SymbolStart(k),
// with the start of the transmission at start_seconds.
int SymbolLength(const ModeShape& shape);
long SymbolStart(const ModeShape& shape, double start_seconds, int symbol);

// The power of each tone in each symbol (a rectangular window of one
// symbol), in units of noise_per_bin. Samples outside the recording count
// as silence.
std::vector<TonePowers> MeasureTonePowers(const Recording& recording,
                                          const ModeShape& shape,
                                          double start_seconds, double tone0_hz,
                                          double noise_per_bin);

// The sum of each tone over each symbol whose squared magnitude is
// MeasureTonePowers' power, its phase that of the tone at the symbol's
// start turned back by the phase tone 0 gains from the transmission's
// start to there: a beacon that keeps its phase continuous (a DDS does)
// then shows the phase it had at the start, turned on by what each tone
// sent before gained over tone 0 (PhaseGain) and by the error in tone0_hz.
using ToneSums = std::array<std::complex<float>, 4>;
std::vector<ToneSums> MeasureToneSums(const Recording& recording,
                                      const ModeShape& shape,
                                      double start_seconds, double tone0_hz,
                                      double noise_per_bin);
std::vector<TonePowers> PowersOfSums(const std::vector<ToneSums>& sums);

// The power of noise alone in one bin of a symbol's length, measured on
// the frequencies just below tone 0 and just above tone 3 during the
// transmission (whole bins of a symbol's length from kFirstNoiseBin to
// kLastNoiseBin away); a sample's mean square is its unit.
inline constexpr int kFirstNoiseBin = 3;
inline constexpr int kLastNoiseBin = 6;
double MeasureNoisePerBin(const Recording& recording, const ModeShape& shape,
                          double start_seconds, double tone0_hz);

// The signal's power rho in each symbol, per unit noise, from the two
// tones the sync bit leaves, which hold 2 + rho on average; least_signal
// where the estimate is less.
inline constexpr double kLeastSignal = 0.25;
double PairSignal(const ModeShape& shape,
                  const std::vector<TonePowers>& powers,
                  double least_signal = kLeastSignal);

// The data bit of each symbol as a log-likelihood ratio (positive for 1)
// for tones received in noise, from the powers of the two tones the sync
// bit leaves, with the signal's strength estimated from them (PairSignal,
// with least_signal). The ratios' scale follows the strength, so of
// minutes whose ratios add, one with a weaker signal counts for less.
std::vector<float> SoftBits(const ModeShape& shape,
                            const std::vector<TonePowers>& powers,
                            double least_signal = kLeastSignal);

// The strongest tone of each symbol.
std::vector<std::uint8_t> HardSymbols(const std::vector<TonePowers>& powers);

// Whether a symbol was received at all: before or after the recording,
// or where it is digitally silent, every tone's power is nil.
bool HeldSymbol(const TonePowers& powers);

// The signal to noise ratio in 2500 Hz of a transmission whose symbols
// are known: the mean power of the sent tones above the noise, over the
// symbols received.
double SnrOfSymbols(const ModeShape& shape,
                    const std::vector<TonePowers>& powers,
                    const std::vector<std::uint8_t>& symbols);

// The shape's grid moved in start and tone 0 to where the known symbols'
// tones hold the most power: the measured start and frequency of a
// decode.
SymbolGrid AlignToSymbols(const Recording& recording, const ModeShape& shape,
                          const SymbolGrid& from,
                          const std::vector<std::uint8_t>& symbols);
// The same before the decode, with the two tones that each symbol's sync
// bit allows.
SymbolGrid AlignToSync(const Recording& recording, const ModeShape& shape,
                       const SymbolGrid& from);
// The same over recordings each holding the transmission at the same
// place (the minutes --average sums), their tones' powers summed.
SymbolGrid AlignToSync(std::span<const Recording> recordings,
                       const ModeShape& shape, const SymbolGrid& from);

}  // namespace beaconbench

#endif  // BEACONBENCH_CHECK_DEMODULATE_H_
