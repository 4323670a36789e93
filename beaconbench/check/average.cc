// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/check/average.h"

#include <algorithm>
#include <cmath>

#include "beaconbench/check/decode.h"
#include "beaconbench/check/demodulate.h"

namespace beaconbench {
namespace {

// The candidates of a minute that are summed: a transmission too weak to
// decode in one minute often has its sync among a minute's best few dozen,
// and once two minutes hold it the sum's place is demodulated in every
// minute after.
constexpr int kCandidatesPerMinute = 32;
// The sums' places each minute is demodulated at as well, the strongest
// summed sync first: enough for every candidate of two minutes, few enough
// that a long recording costs each minute the same.
constexpr int kPlacesCarried = 64;

bool SamePlace(const ModeShape& shape, const MinutePlace& a,
               const MinutePlace& b) {
  return a.inverted_sync == b.inverted_sync &&
         std::abs(a.tone0_hz - b.tone0_hz) <= SearchStepHz(shape) &&
         std::abs(a.start_seconds - b.start_seconds) < shape.symbol_seconds / 2;
}

MinutePlace PlaceOf(const Transmission& t, const ModeShape& shape) {
  return {t.start_seconds, t.tone0_hz, t.shape.sync != shape.sync};
}

}  // namespace

std::vector<Transmission> MinuteCandidates(
    const Recording& recording, const ModeShape& shape,
    const SearchRange& range, double minute_start_s,
    const std::vector<MinutePlace>& also) {
  std::vector<Candidate> candidates;
  for (const MinutePlace& place : also) {
    candidates.push_back({place.start_seconds + minute_start_s, place.tone0_hz,
                          0, place.inverted_sync});
  }
  for (const Candidate& c :
       FindCandidates(recording, shape, range, kCandidatesPerMinute)) {
    const MinutePlace place{c.start_seconds - minute_start_s, c.tone0_hz,
                            c.inverted_sync};
    const bool known =
        std::any_of(also.begin(), also.end(), [&](const MinutePlace& other) {
          return SamePlace(shape, place, other);
        });
    if (!known) candidates.push_back(c);
  }
  std::vector<Transmission> read;
  for (const Candidate& candidate : candidates) {
    Transmission t =
        ReadTransmission(recording, shape, candidate, DecodeDepth::kNone);
    t.start_seconds -= minute_start_s;
    read.push_back(std::move(t));
  }
  return read;
}

void SymbolAverage::Add(const std::vector<Transmission>& minute) {
  for (const Transmission& t : minute) {
    Sum* into = nullptr;
    for (Sum& sum : sums_) {
      if (sum.last_minute != minutes_added_ &&
          SamePlace(shape_, PlaceOf(sum.sum, shape_), PlaceOf(t, shape_))) {
        into = &sum;
        break;
      }
    }
    if (into == nullptr) {
      sums_.push_back({t, 1, minutes_added_});
      continue;
    }
    Transmission& s = into->sum;
    for (std::size_t k = 0; k < s.tone_powers.size(); ++k) {
      for (int j = 0; j < 4; ++j) s.tone_powers[k][j] += t.tone_powers[k][j];
    }
    // Log-likelihood ratios of independent minutes add.
    for (std::size_t k = 0; k < s.soft_bits.size(); ++k) {
      s.soft_bits[k] += t.soft_bits[k];
    }
    ++into->minutes;
    into->last_minute = minutes_added_;
  }
  ++minutes_added_;
}

std::vector<MinutePlace> SymbolAverage::Places() const {
  std::vector<std::pair<double, MinutePlace>> ranked;
  for (const Sum& sum : sums_) {
    ranked.push_back({SyncTStatistic(sum.sum.shape, sum.sum.tone_powers),
                      PlaceOf(sum.sum, shape_)});
  }
  const std::size_t count =
      std::min(ranked.size(), static_cast<std::size_t>(kPlacesCarried));
  std::partial_sort(
      ranked.begin(), ranked.begin() + count, ranked.end(),
      [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<MinutePlace> places;
  for (std::size_t i = 0; i < count; ++i) places.push_back(ranked[i].second);
  return places;
}

std::vector<SymbolAverage::Averaged> SymbolAverage::Decode() const {
  std::vector<Averaged> decodes;
  for (const Sum& sum : sums_) {
    if (sum.minutes < 2) continue;
    Transmission t = sum.sum;
    for (TonePowers& p : t.tone_powers) {
      for (float& v : p) v /= static_cast<float>(sum.minutes);
    }
    t.hard_symbols = HardSymbols(t.tone_powers);
    t.decoded_symbols.clear();
    if (!DecodeSoftBits(t)) continue;
    decodes.push_back({std::move(t), sum.minutes});
  }
  return decodes;
}

}  // namespace beaconbench
