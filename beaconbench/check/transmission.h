// SPDX-License-Identifier: GPL-3.0-or-later
// The values `beaconbench check` passes between its stages: the recording
// as read and a transmission as found in the recording and as decoded.
#ifndef BEACONBENCH_CHECK_TRANSMISSION_H_
#define BEACONBENCH_CHECK_TRANSMISSION_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "beaconbench/beacon/audio.h"
#include "beaconbench/beacon/modes.h"

namespace beaconbench {

// One channel of a recording at SampleRate (every recording is resampled
// to it before the search), the first sample at time 0.
struct Recording {
  std::vector<float> samples;
  // What a sample of 1 is in full scale: the peak the samples were
  // divided by when read.
  double full_scale = 1;
};

inline double DurationSeconds(const Recording& recording) {
  return static_cast<double>(recording.samples.size()) / SampleRate;
}

// The power of each of the four tones in one symbol, in units of the
// noise power in one bin of the symbol's length (1 is noise alone).
using TonePowers = std::array<float, 4>;

// Where a transmission lies: when its first symbol starts, how long each
// symbol lasts and the frequency of each data tone. The decoder's grids
// are its mode's shape (ShapeGrid); the instrument measures each tone.
struct SymbolGrid {
  double start_s = 0;
  double symbol_s = 0;
  std::array<double, 4> tones_hz{};
};

// The grid of the shape's symbols from start_s, tone j at tone0_hz plus
// j of the shape's spacings.
inline SymbolGrid ShapeGrid(const ModeShape& shape, double start_s,
                            double tone0_hz) {
  SymbolGrid grid;
  grid.start_s = start_s;
  grid.symbol_s = shape.symbol_seconds;
  for (int j = 0; j < 4; ++j) {
    grid.tones_hz[j] = tone0_hz + j * shape.tone_spacing_hz;
  }
  return grid;
}

// A transmission as the search found it and the decoder read it.
struct Transmission {
  // The shape's sync vector is the one this transmission sends: inverted
  // when it was found so.
  ModeShape shape;
  // Seconds from the first sample of the recording to the start of the
  // first symbol.
  double start_seconds = 0;
  // The frequency of tone 0 at the start; tone k is tone0_hz + k *
  // shape.tone_spacing_hz.
  double tone0_hz = 0;
  // How fast every tone drifts from there, in Hz a second (drift.h).
  double drift_hz_per_s = 0;
  // The sync vector's correlation with the received tones, in standard
  // deviations of its value on noise.
  double sync_score = 0;
  // Per channel symbol, in time order.
  std::vector<TonePowers> tone_powers;
  // The strongest tone of each symbol.
  std::vector<std::uint8_t> hard_symbols;
  // The data bit (bit 1) of each symbol as received: positive for 1,
  // negative for 0, zero when the tones say nothing; a log-likelihood
  // ratio in nats.
  std::vector<float> soft_bits;

  // The rest is filled in only when the transmission decoded.
  // The channel symbols of the decoded message, re-encoded.
  std::vector<std::uint8_t> decoded_symbols;
  // Channel symbols whose strongest tone is not the re-encoded one.
  int symbol_errors = 0;
  // The message as text, as the mode's unpacking gives it.
  std::string message;
  // Signal to noise ratio in 2500 Hz.
  double snr_db = 0;
};

// Where the transmission lies, its tones at its start.
inline SymbolGrid GridOf(const Transmission& t) {
  return ShapeGrid(t.shape, t.start_seconds, t.tone0_hz);
}

}  // namespace beaconbench

#endif  // BEACONBENCH_CHECK_TRANSMISSION_H_
