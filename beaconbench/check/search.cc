// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/check/search.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <span>

#include "beaconbench/check/demodulate.h"
#include "beaconbench/dsp/peak.h"
#include "beaconbench/dsp/power_map.h"

namespace beaconbench {
namespace {

// The noise of a bin is the median over this many hertz around it, and
// over 16 bins at least: wide enough that a transmission's four tones
// fill under half of it.
constexpr double kNoiseWindowHz = 40;
constexpr int kMinNoiseHalfWindow = 16;
// Each power is in units of its bin's noise, whose power is exponential
// with variance 1; a sync term, the difference of two bins' sums of two,
// has a variance of 4 on noise alone.
constexpr float kSyncTermVariance = 4;
// A sync term is clipped at three standard deviations of noise (of 2).
constexpr float kSyncClip = 3 * 2;
// The frequencies whose sync is searched in time: the 32 of most power,
// or four for each candidate asked for when that is more.
constexpr int kMinFrequencies = 32;
constexpr int kFrequenciesPerCandidate = 4;
// The spectra of the search: one every half symbol, so that a start
// falls within a quarter symbol of a row, each zero-padded to this many
// times its length or more (a power of two), so that a tone between bins
// loses little.
constexpr int kRowsPerSymbol = 2;
constexpr int kPadding = 2;
// Two candidates nearer than a symbol in time and this many tone spacings
// in frequency are one transmission found twice.
constexpr double kApartSpacings = 2.5;

// The search's FFT length: the smallest power of two kPadding symbols
// long or more.
int SearchFftSize(const ModeShape& shape) {
  int size = 1;
  while (size < kPadding * SymbolLength(shape)) size *= 2;
  return size;
}

// Power spectra of one symbol's length, kRowsPerSymbol a symbol, padded
// to SearchFftSize; only the bins the search needs are kept: bins
// [first_bin, first_bin + bins) of rows [first_row, first_row + rows).
PowerMap MakeSpectrogram(const Recording& recording, const ModeShape& shape,
                         int first_row, int rows, int first_bin, int bins) {
  PowerMapLayout layout;
  layout.frame_samples = SymbolLength(shape);
  layout.fft_size = SearchFftSize(shape);
  layout.hop_samples = shape.symbol_seconds / kRowsPerSymbol * SampleRate;
  layout.first_frame = first_row;
  layout.frame_count = rows;
  // The bins' frequencies are exact: SampleRate over a power of two.
  const double bin_hz = static_cast<double>(SampleRate) / layout.fft_size;
  layout.low_hz = first_bin * bin_hz;
  layout.high_hz = (first_bin + bins - 1) * bin_hz;
  layout.floor = PowerMapFloor::kNone;
  return ComputePowerMap(recording.samples, SampleRate, layout);
}

// Divides each bin by the noise in it: the median, over the bins nearby,
// of the mean power over time, so that neither a receiver's passband nor
// a signal filling a few bins counts as noise. Returns the mean power of
// each bin over time in the same units.
std::vector<float> FlattenNoise(PowerMap& spectrogram, int half_window) {
  const int bins = spectrogram.bins;
  std::vector<double> mean(bins, 0);
  for (int r = 0; r < spectrogram.frames; ++r) {
    for (int c = 0; c < bins; ++c) mean[c] += spectrogram.At(r, c);
  }
  for (double& m : mean) m /= spectrogram.frames;
  std::vector<float> flat_mean(bins);
  std::vector<float> scale(bins);
  std::vector<double> window;
  for (int c = 0; c < bins; ++c) {
    const int low = std::max(0, c - half_window);
    const int high = std::min(bins, c + half_window + 1);
    window.assign(mean.begin() + low, mean.begin() + high);
    auto middle = window.begin() + window.size() / 2;
    std::nth_element(window.begin(), middle, window.end());
    const double noise = std::max(*middle, 1e-30);
    scale[c] = static_cast<float>(1 / noise);
    flat_mean[c] = static_cast<float>(mean[c] / noise);
  }
  for (int r = 0; r < spectrogram.frames; ++r) {
    float* row = &spectrogram.power[static_cast<std::size_t>(r) * bins];
    for (int c = 0; c < bins; ++c) row[c] *= scale[c];
  }
  return flat_mean;
}

// The sync's correlation at every start row for tone 0 in one bin, and
// the same correlation unclipped, which tells places apart where the
// clipped one saturates.
struct SyncRow {
  std::vector<float> score;
  std::vector<float> strength;
  std::vector<float> difference;  // of the tones' powers, row by row

  // Whether start t here correlates better than start u of other.
  bool Beats(int t, const SyncRow& other, int u) const {
    if (score[t] != other.score[u]) return score[t] > other.score[u];
    return strength[t] > other.strength[u];
  }
};

// Row r of the spectrogram read `shifts[r]` bins higher (none where
// shifts is empty): there a drifting tone stands in one column.
SyncRow SyncOverTime(const PowerMap& spectrogram, const ModeShape& shape,
                     const std::array<int, 4>& tone_bins,
                     std::span<const int> shifts, int starts, int maps) {
  // The map's columns of the tones' bins.
  std::array<int, 4> c;
  for (int j = 0; j < 4; ++j) c[j] = tone_bins[j] - spectrogram.first_bin;
  const int last = spectrogram.bins - 1;
  std::vector<float> difference(spectrogram.frames);
  for (int r = 0; r < spectrogram.frames; ++r) {
    const int shift = shifts.empty() ? 0 : shifts[r];
    const auto at = [&](int column) {
      return spectrogram.At(r, std::clamp(column + shift, 0, last));
    };
    difference[r] = at(c[1]) + at(c[3]) - at(c[0]) - at(c[2]);
  }
  // Clipped at three standard deviations of noise, so that a strong
  // steady tone (a carrier, the CW identification) in one of the bins
  // over part of the transmission's length cannot sum to a sync; a
  // transmission near the decoding threshold gives about 2. A clean or
  // strong transmission fills every symbol's clip at its tones' bins and
  // at bins many away (its leakage over a floor of its own leakage), in
  // starts up to half a symbol off: there only the unclipped sum finds
  // the peak.
  // The mean of several maps' noise has a variance of one map's over
  // their number.
  const float term_variance = kSyncTermVariance / static_cast<float>(maps);
  const float clip = kSyncClip / std::sqrt(static_cast<float>(maps));
  std::vector<float> clipped(spectrogram.frames);
  for (int r = 0; r < spectrogram.frames; ++r) {
    clipped[r] = std::clamp(difference[r], -clip, clip);
  }
  const float scale = 1.0f / std::sqrt(term_variance * shape.symbol_count);
  // The sum of +x over the symbols whose sync bit is 1 and -x over the
  // others is twice the first less the sum over all symbols; that one,
  // over the rows a symbol apart from t, is a difference of running
  // sums. So only the symbols of sync bit 1 add their terms, each to
  // every start at once.
  const int count = shape.symbol_count;
  const auto all_symbols = [&](const std::vector<float>& x) {
    // running[r + step]: the sum of x at r, r - step, r - 2 step, ...
    const std::size_t step = kRowsPerSymbol;
    std::vector<double> running(x.size() + step, 0);
    for (std::size_t r = 0; r < x.size(); ++r) {
      running[r + step] = running[r] + x[r];
    }
    std::vector<float> sums(starts);
    for (int t = 0; t < starts; ++t) {
      sums[t] = static_cast<float>(running[t + step * count] - running[t]);
    }
    return sums;
  };
  SyncRow sync{all_symbols(clipped), all_symbols(difference), difference};
  for (int t = 0; t < starts; ++t) {
    sync.score[t] *= -scale;
    sync.strength[t] *= -scale;
  }
  for (int k = 0; k < count; ++k) {
    if (!shape.sync[k]) continue;
    const float* clipped_k = &clipped[kRowsPerSymbol * k];
    const float* difference_k = &difference[kRowsPerSymbol * k];
    for (int t = 0; t < starts; ++t) {
      sync.score[t] += 2 * scale * clipped_k[t];
      sync.strength[t] += 2 * scale * difference_k[t];
    }
  }
  return sync;
}

// The sync's t-statistic of the tones' differences at start row t.
double TStatisticAt(const ModeShape& shape,
                    const std::vector<float>& difference, int t) {
  double sum = 0, squares = 0;
  for (int k = 0; k < shape.symbol_count; ++k) {
    const double d = difference[kRowsPerSymbol * k + t];
    sum += shape.sync[k] ? d : -d;
    squares += d * d;
  }
  return squares > 0 ? sum / std::sqrt(squares) : 0;
}

float LargestOf(const std::array<SyncRow, 3>& rows) {
  float largest = -std::numeric_limits<float>::infinity();
  for (const SyncRow& row : rows) {
    for (float value : row.score) largest = std::max(largest, value);
  }
  return largest;
}

float SmallestOf(const std::array<SyncRow, 3>& rows) {
  float smallest = std::numeric_limits<float>::infinity();
  for (const SyncRow& row : rows) {
    for (float value : row.score) smallest = std::min(smallest, value);
  }
  return smallest;
}

}  // namespace

double SearchStepHz(const ModeShape& shape) {
  return static_cast<double>(SampleRate) / SearchFftSize(shape);
}

namespace {

// Where the search looks: the starts as rows of the spectrogram (half a
// symbol apart) and tone 0 as its bins, with the bins the noise floor
// and the four tones need around them.
struct SearchPlan {
  double row_seconds = 0;
  int first_row = 0;
  int starts = 0;  // the rows a transmission may start in
  int rows = 0;    // the rows its symbols cover from them
  int size = 0;    // the FFT's length
  double bin_hz = 0;
  int half_window = 0;
  std::array<int, 4> offsets{};     // each tone's bins above tone 0's
  int low_bin = 0, high_bin = 0;    // of tone 0
  int first_bin = 0, last_bin = 0;  // of the spectrogram
};

// `margin` more bins on either side for the rows a drift shifts.
std::optional<SearchPlan> PlanSearch(const Recording& recording,
                                     const ModeShape& shape,
                                     const SearchRange& range, int margin = 0) {
  SearchPlan plan;
  const double row_seconds = shape.symbol_seconds / kRowsPerSymbol;
  plan.row_seconds = row_seconds;
  const double duration = DurationSeconds(recording);
  const double span = shape.symbol_count * shape.symbol_seconds;
  const double earliest =
      std::max(range.earliest_seconds, -kMaxSecondsBeforeRecording);
  const double latest =
      std::min(range.latest_seconds, duration - span + kMaxSecondsOutside);
  if (latest < earliest) return std::nullopt;
  plan.first_row = static_cast<int>(std::floor(earliest / row_seconds));
  plan.starts =
      static_cast<int>(std::floor(latest / row_seconds)) - plan.first_row + 1;
  plan.rows = plan.starts + kRowsPerSymbol * (shape.symbol_count - 1);

  const int size = SearchFftSize(shape);
  plan.size = size;
  const double bin_hz = static_cast<double>(SampleRate) / size;
  plan.bin_hz = bin_hz;
  plan.half_window =
      std::max(kMinNoiseHalfWindow, static_cast<int>(kNoiseWindowHz / bin_hz));
  for (int j = 0; j < 4; ++j) {
    plan.offsets[j] =
        static_cast<int>(std::lround(j * shape.tone_spacing_hz / bin_hz));
  }
  // Tone 0 from the second bin, and tone 3 below the last.
  plan.low_bin = std::max(
      2 + margin, static_cast<int>(std::ceil(range.min_hz / bin_hz)));
  plan.high_bin = std::min(size / 2 - 2 - plan.offsets[3] - margin,
                           static_cast<int>(std::floor(range.max_hz / bin_hz)));
  if (plan.high_bin < plan.low_bin) return std::nullopt;
  plan.first_bin = std::max(1, plan.low_bin - 1 - plan.half_window - margin);
  plan.last_bin =
      std::min(size / 2 - 1, plan.high_bin + 1 + plan.offsets[3] +
                                 plan.half_window + margin);
  return plan;
}

struct Scored {
  int bin;
  float score;
};

// The frequencies of tone 0 whose four tones hold the most mean power
// over the whole recording (`mean`, per bin of the spectrogram): the
// local peaks of that power, the strongest first, `count` at most.
std::vector<Scored> StrongestFrequencies(const SearchPlan& plan,
                                         const std::vector<float>& mean,
                                         std::size_t count) {
  std::vector<Scored> by_power;
  for (int b = plan.low_bin; b <= plan.high_bin; ++b) {
    float score = 0;
    for (int j = 0; j < 4; ++j) {
      score += mean[b + plan.offsets[j] - plan.first_bin];
    }
    by_power.push_back({b, score});
  }
  std::vector<Scored> peaks;
  for (std::size_t i = 0; i < by_power.size(); ++i) {
    const bool left = i == 0 || by_power[i].score >= by_power[i - 1].score;
    const bool right =
        i + 1 == by_power.size() || by_power[i].score > by_power[i + 1].score;
    if (left && right) peaks.push_back(by_power[i]);
  }
  const std::size_t frequency_count = std::min(peaks.size(), count);
  std::partial_sort(
      peaks.begin(), peaks.begin() + frequency_count, peaks.end(),
      [](const Scored& a, const Scored& b) { return a.score > b.score; });
  peaks.resize(frequency_count);
  return peaks;
}

struct Found {
  Candidate candidate;
  float strength;
};

// The sync over time at the peak's bin and the two beside it (the sync
// peaks where the tones fall best into the bins, which the power alone
// does not show): the best start, and in a longer recording the best of
// each stretch a transmission could fill after it, as candidates.
void FindStarts(const PowerMap& spectrogram, const ModeShape& shape,
                const SearchPlan& plan, double duration, const Scored& peak,
                std::span<const int> shifts, int maps,
                std::vector<Found>& found) {
  const double row_seconds = plan.row_seconds;
  const double span = shape.symbol_count * shape.symbol_seconds;
  const int starts = plan.starts;
  std::array<SyncRow, 3> sync;
  for (int d = -1; d <= 1; ++d) {
    const int b = std::clamp(peak.bin + d, plan.first_bin,
                             plan.last_bin - plan.offsets[3]);
    std::array<int, 4> tone_bins;
    for (int j = 0; j < 4; ++j) tone_bins[j] = b + plan.offsets[j];
    sync[d + 1] =
        SyncOverTime(spectrogram, shape, tone_bins, shifts, starts, maps);
  }
  // An inverted sync correlates as strongly, negatively.
  const float sign =
      shape.sync_may_be_inverted && SmallestOf(sync) < -LargestOf(sync) ? -1.0f
                                                                        : 1.0f;
  if (sign < 0) {
    for (SyncRow& row : sync) {
      for (float& value : row.score) value = -value;
      for (float& value : row.strength) value = -value;
    }
  }
  // A beacon sends every minute or two on one frequency.
  std::vector<int> taken;
  const int apart = static_cast<int>(span / row_seconds);
  for (int more = 0; more <= duration / span; ++more) {
    int best_d = -1, best_t = 0;
    for (int d = 0; d < 3; ++d) {
      for (int t = 0; t < starts; ++t) {
        const bool free = std::none_of(
            taken.begin(), taken.end(),
            [&](int other) { return std::abs(t - other) < apart; });
        if (free && (best_d < 0 || sync[d].Beats(t, sync[best_d], best_t))) {
          best_d = d;
          best_t = t;
        }
      }
    }
    if (best_d < 0) break;
    taken.push_back(best_t);
    const std::vector<float>& best = sync[best_d].score;
    const double mid = best[best_t];
    const double dt =
        best_t > 0 && best_t + 1 < starts
            ? ParabolicPeak(best[best_t - 1], mid, best[best_t + 1]).value_or(0)
            : 0;
    const double df = best_d == 1 ? ParabolicPeak(sync[0].score[best_t], mid,
                                                  sync[2].score[best_t])
                                        .value_or(0)
                                  : 0;
    Candidate candidate;
    candidate.start_seconds = (plan.first_row + best_t + dt) * row_seconds;
    candidate.tone0_hz = (peak.bin + best_d - 1 + df) * plan.bin_hz;
    candidate.sync_score = mid;
    candidate.inverted_sync = sign < 0;
    candidate.sync_t =
        sign * TStatisticAt(shape, sync[best_d].difference, best_t);
    found.push_back({candidate, sync[best_d].strength[best_t]});
  }
}

// Best first, the unclipped sum deciding between equal scores; of two
// near candidates the first is kept, max_count at most.
std::vector<Candidate> KeepApart(std::vector<Found> found,
                                 const ModeShape& shape, int max_count) {
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    if (a.candidate.sync_score != b.candidate.sync_score)
      return a.candidate.sync_score > b.candidate.sync_score;
    return a.strength > b.strength;
  });
  std::vector<Candidate> kept;
  for (const Found& f : found) {
    const Candidate& c = f.candidate;
    bool near = false;
    for (const Candidate& k : kept) {
      near = near || (std::abs(c.start_seconds - k.start_seconds) <
                          shape.symbol_seconds &&
                      std::abs(c.tone0_hz - k.tone0_hz) <
                          kApartSpacings * shape.tone_spacing_hz);
    }
    if (!near) kept.push_back(c);
    if (static_cast<int>(kept.size()) == max_count) break;
  }
  return kept;
}

}  // namespace

namespace {

// The bins a tone drifting at `rate` Hz a second has moved in each row
// of the spectrogram since t0_seconds, from the middle of the row's frame.
std::vector<int> RowShifts(const PowerMap& spectrogram, const SearchPlan& plan,
                           double rate, double t0_seconds) {
  std::vector<int> shifts(spectrogram.frames);
  const double half_frame = 0.5 * spectrogram.layout.frame_samples / SampleRate;
  for (int r = 0; r < spectrogram.frames; ++r) {
    const double t = spectrogram.StartOf(r) + half_frame;
    shifts[r] =
        static_cast<int>(std::lround(rate * (t - t0_seconds) / plan.bin_hz));
  }
  return shifts;
}

// The mean power over time of each column read along the rows' shifts.
std::vector<float> ShiftedMean(const PowerMap& spectrogram,
                               std::span<const int> shifts) {
  const int bins = spectrogram.bins;
  std::vector<double> sum(bins, 0);
  for (int r = 0; r < spectrogram.frames; ++r) {
    const float* row = &spectrogram.power[static_cast<std::size_t>(r) * bins];
    const int low = std::max(0, -shifts[r]);
    const int high = std::min(bins, bins - shifts[r]);
    for (int c = low; c < high; ++c) sum[c] += row[c + shifts[r]];
  }
  std::vector<float> mean(bins);
  for (int c = 0; c < bins; ++c) {
    mean[c] = static_cast<float>(sum[c] / spectrogram.frames);
  }
  return mean;
}

std::vector<Candidate> CandidatesOf(const PowerMap& spectrogram,
                                    const ModeShape& shape,
                                    const SearchPlan& plan, double duration,
                                    const std::vector<float>& mean,
                                    std::span<const int> shifts, int maps,
                                    int max_count) {
  // First the frequencies whose four tones hold the most power over the
  // whole recording, then the sync in time at each of them.
  std::vector<Found> found;
  const auto frequencies = static_cast<std::size_t>(
      std::max(kMinFrequencies, kFrequenciesPerCandidate * max_count));
  for (const Scored& peak : StrongestFrequencies(plan, mean, frequencies)) {
    FindStarts(spectrogram, shape, plan, duration, peak, shifts, maps, found);
  }
  return KeepApart(std::move(found), shape, max_count);
}

}  // namespace

std::vector<Candidate> FindCandidates(const Recording& recording,
                                      const ModeShape& shape,
                                      const SearchRange& range, int max_count) {
  return FindCandidates(std::span(&recording, 1), shape, range, max_count);
}

std::vector<Candidate> FindCandidates(std::span<const Recording> recordings,
                                      const ModeShape& shape,
                                      const SearchRange& range, int max_count) {
  if (recordings.empty()) return {};
  const std::optional<SearchPlan> plan =
      PlanSearch(recordings.front(), shape, range);
  if (!plan) return {};
  const auto spectrogram_of = [&](const Recording& recording) {
    return MakeSpectrogram(recording, shape, plan->first_row, plan->rows,
                           plan->first_bin,
                           plan->last_bin - plan->first_bin + 1);
  };
  PowerMap sum = spectrogram_of(recordings.front());
  std::vector<float> mean = FlattenNoise(sum, plan->half_window);
  for (const Recording& recording : recordings.subspan(1)) {
    PowerMap spectrogram = spectrogram_of(recording);
    const std::vector<float> its_mean =
        FlattenNoise(spectrogram, plan->half_window);
    for (std::size_t i = 0; i < sum.power.size(); ++i) {
      sum.power[i] += spectrogram.power[i];
    }
    for (std::size_t c = 0; c < mean.size(); ++c) mean[c] += its_mean[c];
  }
  const auto maps = static_cast<float>(recordings.size());
  for (float& p : sum.power) p /= maps;
  for (float& m : mean) m /= maps;
  return CandidatesOf(sum, shape, *plan, DurationSeconds(recordings.front()),
                      mean, {}, static_cast<int>(recordings.size()), max_count);
}

std::vector<std::vector<Candidate>> FindDriftingCandidates(
    const Recording& recording, const ModeShape& shape,
    const SearchRange& range, std::span<const double> rates,
    double t0_seconds, int max_count) {
  std::vector<std::vector<Candidate>> candidates(rates.size());
  const std::optional<SearchPlan> steady = PlanSearch(recording, shape, range);
  if (!steady || rates.empty()) return candidates;
  // The spectrogram once, wide enough for the fastest drift's shifts; a
  // start's tone 0 at t0 lies as far as its drift takes it from the range.
  double fastest = 0;
  for (const double rate : rates) fastest = std::max(fastest, std::abs(rate));
  const double earliest = steady->first_row * steady->row_seconds;
  const double latest =
      earliest + (steady->rows - 1) * steady->row_seconds + shape.symbol_seconds;
  const double reach = std::max(std::abs(earliest - t0_seconds),
                                std::abs(latest - t0_seconds));
  const int margin =
      static_cast<int>(std::ceil(fastest * reach / steady->bin_hz)) + 1;
  SearchRange wide = range;
  const double moved_per_rate =
      (steady->starts - 1) * steady->row_seconds / 2;
  wide.min_hz -= fastest * moved_per_rate;
  wide.max_hz += fastest * moved_per_rate;
  const std::optional<SearchPlan> plan =
      PlanSearch(recording, shape, wide, margin);
  if (!plan) return candidates;
  PowerMap spectrogram =
      MakeSpectrogram(recording, shape, plan->first_row, plan->rows,
                      plan->first_bin, plan->last_bin - plan->first_bin + 1);
  FlattenNoise(spectrogram, plan->half_window);
  for (std::size_t i = 0; i < rates.size(); ++i) {
    // Each rate's tone 0 at t0 within the range, moved as far as the
    // rate moves it over the starts.
    SearchPlan at_rate = *plan;
    const double moved = std::abs(rates[i]) * moved_per_rate;
    at_rate.low_bin = std::max(
        plan->low_bin,
        static_cast<int>(std::ceil((range.min_hz - moved) / plan->bin_hz)));
    at_rate.high_bin = std::min(
        plan->high_bin,
        static_cast<int>(std::floor((range.max_hz + moved) / plan->bin_hz)));
    if (at_rate.high_bin < at_rate.low_bin) continue;
    const std::vector<int> shifts =
        RowShifts(spectrogram, *plan, rates[i], t0_seconds);
    candidates[i] =
        CandidatesOf(spectrogram, shape, at_rate, DurationSeconds(recording),
                     ShiftedMean(spectrogram, shifts), shifts, 1, max_count);
  }
  return candidates;
}

}  // namespace beaconbench
