// SPDX-License-Identifier: GPL-3.0-or-later
// The sound of a beacon as its DDS makes it: one oscillator whose
// frequency steps from tone to tone while its phase runs on, so a symbol
// change makes no click.
#ifndef BEACONBENCH_SOUND_SYNTHESIS_H_
#define BEACONBENCH_SOUND_SYNTHESIS_H_

#include <cstdint>
#include <span>
#include <vector>

#include "beaconbench/beacon/audio.h"
#include "beaconbench/beacon/morse.h"

namespace beaconbench {

// One tone sent from start_s for seconds; outside every step the
// oscillator is silent.
struct ToneStep {
  double start_s = 0;
  double seconds = 0;
  double hz = 0;
};
// In time order, none overlapping the next.
using ToneTrack = std::vector<ToneStep>;

// What the receiver's tuning adds to every tone: a fixed offset and a
// linear drift, offset_hz + drift_hz_per_minute * t / 60 at t seconds from
// the start of the sound.
struct FrequencyShift {
  double offset_hz = 0;
  double drift_hz_per_minute = 0;
};

// The symbols one after another from start_s, symbol k sending
// tones_hz[symbols[k]]; every symbol must index tones_hz.
ToneTrack TrackSymbols(std::span<const std::uint8_t> symbols,
                       std::span<const double> tones_hz, double symbol_seconds,
                       double start_s);

// FSK CW: the key-down tone while the key is down, the key-up tone while
// it is up, unit_seconds to a unit.
ToneTrack TrackKeying(const Keying& keying, double key_up_hz,
                      double key_down_hz, double unit_seconds, double start_s);

// The track as samples of amplitude 1 at SampleRate, `seconds` long:
// sample n is sin(phase) at t = n / SampleRate, the phase advancing by
// 2 pi f(t) / SampleRate from each sample to the next.
std::vector<double> SynthesizeTrack(const ToneTrack& track,
                                    FrequencyShift shift, double seconds);

// A transmission alone, for making beacons of one's own (faulty ones
// too: symbols out of order, tones exchanged, a wrong spacing or rate):
// TrackSymbols then SynthesizeTrack.
std::vector<double> SynthesizeTransmission(
    std::span<const std::uint8_t> symbols, std::span<const double> tones_hz,
    double symbol_seconds, double start_s, FrequencyShift shift,
    double seconds);

// The lowest and highest frequency the track sends once shifted, over a
// sound `seconds` long; {0, 0} for an empty track.
struct FrequencyRange {
  double lowest_hz = 0;
  double highest_hz = 0;
};
FrequencyRange SentFrequencies(const ToneTrack& track, FrequencyShift shift,
                               double seconds);

}  // namespace beaconbench

#endif  // BEACONBENCH_SOUND_SYNTHESIS_H_
