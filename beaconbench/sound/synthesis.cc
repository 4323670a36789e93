// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/sound/synthesis.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace beaconbench {

// Builds tracks of timed tone steps from symbols or Morse keying, and turns a track into samples
// or into the range of frequencies it reaches. The two builders store unshifted tones;
// SynthesizeTrack and SentFrequencies each add offset and drift with the same formula, which must
// stay the same in both, since callers check the range before they synthesize.
ToneTrack TrackSymbols(std::span<const std::uint8_t> symbols,
                       std::span<const double> tones_hz, double symbol_seconds,
                       double start_s) {
  ToneTrack track;
  track.reserve(symbols.size());
  for (std::size_t k = 0; k < symbols.size(); ++k) {
    // Each start from its index, so no rounding accumulates.
    track.push_back({start_s + static_cast<double>(k) * symbol_seconds,
                     symbol_seconds, tones_hz[symbols[k]]});
  }
  return track;
}

ToneTrack TrackKeying(const Keying& keying, double key_up_hz,
                      double key_down_hz, double unit_seconds, double start_s) {
  ToneTrack track;
  // Whole units elapsed, so each start is one product and not a running sum: runs of 1, 1 and 3
  // units start at units 0, 1 and 2.
  int unit = 0;
  for (const KeyRun& run : keying) {
    track.push_back({start_s + unit * unit_seconds, run.units * unit_seconds,
                     run.down ? key_down_hz : key_up_hz});
    unit += run.units;
  }
  return track;
}

std::vector<double> SynthesizeTrack(const ToneTrack& track,
                                    FrequencyShift shift, double seconds) {
  const auto count =
      static_cast<std::size_t>(std::lround(seconds * SampleRate));
  std::vector<double> samples(count, 0.0);
  constexpr double two_pi = 2 * std::numbers::pi;
  double phase = 0;
  std::size_t step = 0;
  for (std::size_t n = 0; n < count; ++n) {
    const double t = static_cast<double>(n) / SampleRate;
    // A loop, since several steps can end before one sample, as when a negative start puts them
    // before time 0.
    while (step < track.size() &&
           t >= track[step].start_s + track[step].seconds) {
      ++step;
    }
    if (step == track.size()) break;
    // In a gap the sample stays 0 and the phase holds, so the next tone resumes from there.
    if (t < track[step].start_s) continue;
    const double hz =
        track[step].hz + shift.offset_hz + shift.drift_hz_per_minute * t / 60;
    samples[n] = std::sin(phase);
    // Kept within one turn, so the phase loses no precision over a minute.
    phase = std::fmod(phase + two_pi * hz / SampleRate, two_pi);
  }
  return samples;
}

std::vector<double> SynthesizeTransmission(
    std::span<const std::uint8_t> symbols, std::span<const double> tones_hz,
    double symbol_seconds, double start_s, FrequencyShift shift,
    double seconds) {
  return SynthesizeTrack(
      TrackSymbols(symbols, tones_hz, symbol_seconds, start_s), shift, seconds);
}

FrequencyRange SentFrequencies(const ToneTrack& track, FrequencyShift shift,
                               double seconds) {
  bool any = false;
  FrequencyRange range;
  for (const ToneStep& step : track) {
    const double begin = std::clamp(step.start_s, 0.0, seconds);
    const double end = std::clamp(step.start_s + step.seconds, 0.0, seconds);
    // A step wholly outside the sound clamps to nothing: -2 to -1 s becomes 0 to 0.
    if (end <= begin) continue;
    // The drift is linear, so the extremes are at the ends of a step.
    for (const double t : {begin, end}) {
      const double hz =
          step.hz + shift.offset_hz + shift.drift_hz_per_minute * t / 60;
      // Without `any`, the initial 0 would stay the lowest of all-positive tones.
      if (!any || hz < range.lowest_hz) range.lowest_hz = hz;
      if (!any || hz > range.highest_hz) range.highest_hz = hz;
      any = true;
    }
  }
  return range;
}

}  // namespace beaconbench
