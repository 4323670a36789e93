// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/check/average.h"

#include <cmath>

#include "beaconbench/check/decode.h"
#include "beaconbench/check/demodulate.h"

namespace beaconbench {
namespace {

// The candidates of a minute that are summed: the sync of a transmission
// far below the threshold still stands among a minute's best few.
constexpr int kCandidatesPerMinute = 4;

}  // namespace

std::vector<Transmission> MinuteCandidates(const Recording& recording,
                                           const ModeShape& shape,
                                           const SearchRange& range,
                                           double minute_start_s) {
  std::vector<Transmission> read;
  for (const Candidate& candidate :
       FindCandidates(recording, shape, range, kCandidatesPerMinute)) {
    // Only the sum is decoded deep: a minute's own decode only moves its
    // start and tone 0 to where its symbols lie.
    Transmission t =
        ReadTransmission(recording, shape, candidate, DecodeDepth::kTextbook);
    if (t.soft_bits.empty()) continue;
    t.start_seconds -= minute_start_s;
    read.push_back(std::move(t));
  }
  return read;
}

void SymbolAverage::Add(const std::vector<Transmission>& minute) {
  const double step = SearchStepHz(shape_);
  for (const Transmission& t : minute) {
    Sum* into = nullptr;
    for (Sum& sum : sums_) {
      const Transmission& s = sum.sum;
      if (sum.last_minute != minutes_added_ &&
          std::abs(s.tone0_hz - t.tone0_hz) <= step &&
          std::abs(s.start_seconds - t.start_seconds) <
              t.shape.symbol_seconds / 2 &&
          s.shape.sync == t.shape.sync) {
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
