// SPDX-License-Identifier: GPL-3.0-or-later
// What a transmission's own samples say about the beacon that sent it:
// each data tone's frequency, the spacing, the symbol rate and the drift,
// measured by DFTs over the symbols once the transmission is found.
#ifndef BEACONBENCH_CHECK_MEASURE_H_
#define BEACONBENCH_CHECK_MEASURE_H_

#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "beaconbench/check/transmission.h"

namespace beaconbench {

// A symbol value that sends no tone at all.
inline constexpr int kNoTone = -1;

struct Measurement {
  SymbolGrid grid;  // refined from the grid the search found
  // Hz of each data tone; 0 for a tone the symbols never send.
  std::array<double, 4> tones_hz{};
  double spacing_hz = 0;        // least-squares slope of the sent tones; 0 if
                                // fewer than two of them are sent
  double symbol_rate_baud = 0;  // 0 when only one tone is sent
  // How far the tones moved from the first half of the transmission to
  // the second, scaled to its whole length.
  double drift_hz = 0;
  // The strongest tone of each symbol, read on the refined grid.
  std::vector<int> received;
  // In a 2500 Hz bandwidth, from the power on the symbols' tones and the
  // power on the other three tones of each symbol.
  double snr_db = 0;
};

// Measures a transmission sending `symbols` (0 to 3, or kNoTone) on about
// `grid`: the start to within an eighth of a symbol, the tones to within
// half the symbol rate. Without `refine` the grid is taken as it is: a
// search over a weak signal's noise finds noise and calls it signal.
Measurement MeasureTransmission(std::span<const float> samples,
                                double sample_rate, const SymbolGrid& grid,
                                std::span<const int> symbols,
                                bool refine = true);

}  // namespace beaconbench

#endif  // BEACONBENCH_CHECK_MEASURE_H_
