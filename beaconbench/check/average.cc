// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/check/average.h"

#include <algorithm>
#include <cmath>

#include "beaconbench/check/decode.h"
#include "beaconbench/check/demodulate.h"
#include "beaconbench/check/phase_soft_bits.h"

namespace beaconbench {
namespace {

// Each minute's samples are kept from this long before its start, for a
// transmission that starts up to kMaxSecondsOutside early and the
// alignment's trials around it.
constexpr double kLeadSeconds = kMaxSecondsOutside + 1;
// The places of the averaged spectrogram's best sync that are decoded.
constexpr int kCandidates = 8;
// The least signal a minute's soft bits assume, per unit noise: a minute
// without the beacon (its estimate about 0, give or take 0.15) then
// weighs almost nothing in the sum, where the single minute's least
// (kLeastSignal) would count it a quarter as much as a beacon near -27 dB.
constexpr double kLeastMinuteSignal = 0.02;

// How long each minute's samples are kept: the latest start in the minute
// and its transmission after it, with a second's margin.
double KeptSeconds(const ModeShape& shape) {
  return kLeadSeconds + 60 + shape.symbol_count * shape.symbol_seconds + 1;
}

// The minutes' transmissions at the candidate, aligned to the sync of all
// of them: their tone powers' mean and their soft bits' sum, as one
// transmission's.
Transmission SumAt(const std::vector<Recording>& minutes,
                   const ModeShape& shape, const Candidate& candidate) {
  Transmission t;
  t.shape = shape;
  const SymbolGrid aligned = AlignToSync(
      minutes, shape,
      ShapeGrid(shape, candidate.start_seconds, candidate.tone0_hz));
  t.start_seconds = aligned.start_s;
  t.tone0_hz = aligned.tones_hz[0];
  t.sync_score = candidate.sync_score;
  t.tone_powers.assign(shape.symbol_count, TonePowers{});
  std::vector<std::vector<ToneSums>> sums;
  for (const Recording& minute : minutes) {
    sums.push_back(MeasureToneSums(
        minute, shape, t.start_seconds, t.tone0_hz,
        MeasureNoisePerBin(minute, shape, t.start_seconds, t.tone0_hz)));
    const std::vector<TonePowers> powers = PowersOfSums(sums.back());
    for (int k = 0; k < shape.symbol_count; ++k) {
      for (int j = 0; j < 4; ++j) t.tone_powers[k][j] += powers[k][j];
    }
  }
  // Log-likelihood ratios of independent minutes add, each weighed by its
  // own signal; each minute's read with the phase it keeps from symbol to
  // symbol, which does not carry from one minute to the next, but turns
  // alike in all of them where the place is a little off.
  t.soft_bits = SummedPhaseSoftBits(shape, sums, kLeastMinuteSignal);
  for (TonePowers& p : t.tone_powers) {
    for (float& v : p) v /= static_cast<float>(minutes.size());
  }
  t.hard_symbols = HardSymbols(t.tone_powers);
  return t;
}

}  // namespace

SymbolAverage::SymbolAverage(const ModeShape& shape, double min_tone0_hz,
                             double max_tone0_hz, int max_minutes)
    : shape_(shape), max_minutes_(max_minutes) {
  band_.min_hz = min_tone0_hz;
  band_.max_hz = max_tone0_hz;
  band_.earliest_seconds = kLeadSeconds - kMaxSecondsOutside;
  // Up to the next minute's earliest start, which is that minute's.
  band_.latest_seconds = band_.earliest_seconds + 60 - 0.01;
}

void SymbolAverage::Add(const Recording& recording, double minute_start_s) {
  const auto size = static_cast<long>(KeptSeconds(shape_) * SampleRate);
  const long first = std::lround((minute_start_s - kLeadSeconds) * SampleRate);
  Recording kept;
  kept.samples.assign(static_cast<std::size_t>(size), 0.0f);
  double squares = 0;
  long copied = 0;
  for (long i = 0; i < size; ++i) {
    const long at = first + i;
    if (at < 0 || at >= static_cast<long>(recording.samples.size())) continue;
    const float sample = recording.samples[static_cast<std::size_t>(at)];
    kept.samples[static_cast<std::size_t>(i)] = sample;
    squares += double{sample} * sample;
    ++copied;
  }
  // In units of their root mean square, so that each minute's powers add
  // as its noise's, whatever its level.
  if (squares > 0) {
    const auto scale = static_cast<float>(std::sqrt(copied / squares));
    for (float& sample : kept.samples) sample *= scale;
  }
  minutes_.push_back(std::move(kept));
  if (max_minutes_ > 0 && minutes() > max_minutes_) {
    minutes_.erase(minutes_.begin());
  }
}

std::vector<SymbolAverage::Averaged> SymbolAverage::Decode() const {
  std::vector<Averaged> decodes;
  if (minutes() < 2) return decodes;
  for (const Candidate& candidate :
       FindCandidates(minutes_, shape_, band_, kCandidates)) {
    Transmission t =
        SumAt(minutes_, CandidateShape(shape_, candidate), candidate);
    if (!DecodeSoftBits(t)) continue;
    const bool again = std::any_of(
        decodes.begin(), decodes.end(),
        [&](const Averaged& a) { return a.transmission.message == t.message; });
    if (again) continue;
    t.start_seconds -= kLeadSeconds;
    decodes.push_back({std::move(t), minutes()});
  }
  return decodes;
}

}  // namespace beaconbench
