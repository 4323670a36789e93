// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/check/drift_rate.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "beaconbench/check/drift.h"
#include "beaconbench/dsp/line_sum.h"
#include "beaconbench/dsp/peak.h"
#include "beaconbench/dsp/power_map.h"

namespace beaconbench {
namespace {

// Rates closer than this many coarse steps to a better estimate lie on
// its ridge: tones a spacing off still fill three of the four lines.
constexpr int kApartSteps = 3;
// The noise of a bin is the median floor of the bins this near, which
// the four tones and their slow drift fill under half of.
constexpr double kFloorHz = 50;
// The fine search reaches this many coarse steps either way.
constexpr int kFineReachSteps = 4;

// The map the lines are summed over, and where they turn: frames
// `symbols` of a symbol long, every half symbol, zero-padded to a power
// of two of twice the length or more.
struct LineMap {
  PowerMap map;
  double centre_frame = 0;
  std::array<int, 4> offsets{};  // each tone's columns above tone 0's
  double step = 0;  // the rate that moves a line by a bin over a transmission
};

LineMap MakeLineMap(std::span<const float> samples, const ModeShape& shape,
                    double symbols, double low_hz, double high_hz,
                    double centre_s) {
  PowerMapLayout layout;
  layout.frame_samples = static_cast<int>(
      std::lround(symbols * shape.symbol_seconds * SampleRate));
  layout.hop_samples = shape.symbol_seconds / 2 * SampleRate;
  layout.fft_size = 1;
  while (layout.fft_size < 2 * layout.frame_samples) layout.fft_size *= 2;
  layout.low_hz = low_hz;
  layout.high_hz = high_hz;
  // A slow drift keeps the tones in the same bins for much of the
  // transmission, over which their own floors would rise.
  layout.floor = PowerMapFloor::kNearbyBins;
  layout.floor_hz = kFloorHz;
  LineMap lines{ComputePowerMap(samples, SampleRate, layout)};
  const PowerMap& map = lines.map;
  lines.centre_frame =
      (centre_s * SampleRate - layout.frame_samples / 2.0) / layout.hop_samples;
  for (int j = 0; j < 4; ++j) {
    lines.offsets[j] =
        static_cast<int>(std::lround(j * shape.tone_spacing_hz / map.bin_hz));
  }
  lines.step = map.bin_hz / (shape.symbol_count * shape.symbol_seconds);
  return lines;
}

// The power along the four tones' lines at one rate, for each column of
// tone 0 from first to last.
std::vector<float> CombSums(const LineMap& lines, double hz_per_s, int first,
                            int last) {
  const PowerMap& map = lines.map;
  const double hop_s = map.layout.hop_samples / SampleRate;
  const std::vector<float> sums =
      LineSums(map, hz_per_s * hop_s / map.bin_hz, lines.centre_frame);
  std::vector<float> comb;
  comb.reserve(static_cast<std::size_t>(last - first + 1));
  for (int b = first; b <= last; ++b) {
    float sum = 0;
    for (int offset : lines.offsets) sum += sums[b + offset];
    comb.push_back(sum);
  }
  return comb;
}

struct RateScore {
  int step = 0;  // the rate in steps
  int bin = 0;   // tone 0's column at the centre
  float score = 0;
};

// The column of most power, and by how many robust standard deviations
// (from the median's absolute deviation over all columns) it stands out.
RateScore Standout(std::vector<float> comb, int first, int step) {
  const auto best = std::max_element(comb.begin(), comb.end());
  RateScore r{step, first + static_cast<int>(best - comb.begin()), *best};
  const auto middle = comb.begin() + comb.size() / 2;
  std::nth_element(comb.begin(), middle, comb.end());
  const float median = *middle;
  for (float& value : comb) value = std::abs(value - median);
  std::nth_element(comb.begin(), middle, comb.end());
  r.score = (r.score - median) / std::max(1.4826f * *middle, 1e-6f);
  return r;
}

// The rates' best lines, apart from each other: each rate between its
// steps where the parabola through its neighbours' scores peaks.
std::vector<DriftEstimate> PickEstimates(const std::vector<RateScore>& rates,
                                         const LineMap& lines, double min_score,
                                         int max_count) {
  std::vector<RateScore> order = rates;
  std::sort(
      order.begin(), order.end(),
      [](const RateScore& a, const RateScore& b) { return a.score > b.score; });
  std::vector<DriftEstimate> estimates;
  std::vector<int> taken;
  for (const RateScore& r : order) {
    if (r.score < min_score || static_cast<int>(taken.size()) == max_count) {
      break;
    }
    if (std::any_of(taken.begin(), taken.end(), [&](int other) {
          return std::abs(r.step - other) < kApartSteps;
        })) {
      continue;
    }
    taken.push_back(r.step);
    const int i = r.step - rates.front().step;
    const double between =
        i > 0 && i + 1 < static_cast<int>(rates.size())
            ? ParabolicPeak(rates[i - 1].score, r.score, rates[i + 1].score)
                  .value_or(0)
            : 0;
    estimates.push_back({(r.step + between) * lines.step,
                         lines.map.FrequencyOf(r.bin), r.score});
  }
  return estimates;
}

}  // namespace

namespace {

struct Coarse {
  std::vector<DriftEstimate> estimates;
  double step = 0;  // between the rates searched, Hz a second
};

// Every rate to a step beyond the largest, on frames half a symbol long:
// lines of half the width need half the rates, each over half the
// columns; their tones, though, blur into their neighbours, and the rate
// is found only to a few steps.
Coarse CoarseEstimates(std::span<const float> samples, const ModeShape& shape,
                       double min_hz, double max_hz, double centre_s,
                       double min_score, int max_count) {
  const double duration = static_cast<double>(samples.size()) / SampleRate;
  const double max_rate = kMaxDriftHzPerMinute / 60;
  // Every line of tone 0 in the range stays in the map, with a margin
  // for the steps past the largest rate.
  const double reach = 1.1 * max_rate * std::max(centre_s, duration - centre_s);
  const double guard = 4 / shape.symbol_seconds;
  const LineMap lines =
      MakeLineMap(samples, shape, 0.5, min_hz - reach - guard,
                  max_hz + 3 * shape.tone_spacing_hz + reach + guard, centre_s);
  const PowerMap& map = lines.map;
  const int first = std::max(0, map.BinOf(min_hz));
  const int last = std::min(map.bins - 1 - lines.offsets[3], map.BinOf(max_hz));
  if (map.frames == 0 || last < first) return {{}, lines.step};
  const int steps = static_cast<int>(std::ceil(max_rate / lines.step)) + 1;
  std::vector<RateScore> rates;
  for (int i = -steps; i <= steps; ++i) {
    rates.push_back(
        Standout(CombSums(lines, i * lines.step, first, last), first, i));
  }
  return {PickEstimates(rates, lines, min_score, max_count), lines.step};
}

// The estimate again on frames a symbol long, whose tones stand apart:
// the rate within kFineReachSteps coarse steps, and tone 0 within two
// spacings of the estimate's and as far as those rates move it at the
// centre.
DriftEstimate Refine(std::span<const float> samples, const ModeShape& shape,
                     const DriftEstimate& coarse, double coarse_step,
                     double centre_s) {
  const double duration = static_cast<double>(samples.size()) / SampleRate;
  const double away = std::max(centre_s, duration - centre_s);
  const double reach = kFineReachSteps * coarse_step;
  const double low_hz =
      coarse.tone0_hz - 2 * shape.tone_spacing_hz - reach * away;
  const double high_hz =
      coarse.tone0_hz + 2 * shape.tone_spacing_hz + reach * away;
  // Room for the lines' paths over the whole of the samples.
  const double moved =
      (std::abs(coarse.hz_per_s) + reach) * away + 4 / shape.symbol_seconds;
  const LineMap lines =
      MakeLineMap(samples, shape, 1, low_hz - moved,
                  high_hz + 3 * shape.tone_spacing_hz + moved, centre_s);
  const PowerMap& map = lines.map;
  const int first = std::max(0, map.BinOf(low_hz));
  const int last =
      std::min(map.bins - 1 - lines.offsets[3], map.BinOf(high_hz));
  if (map.frames == 0 || last < first) return coarse;
  const int steps = static_cast<int>(std::ceil(reach / lines.step));
  std::vector<float> best(static_cast<std::size_t>(2 * steps + 1));
  int best_i = 0, best_bin = first;
  for (int i = -steps; i <= steps; ++i) {
    const std::vector<float> comb =
        CombSums(lines, coarse.hz_per_s + i * lines.step, first, last);
    const auto most = std::max_element(comb.begin(), comb.end());
    best[i + steps] = *most;
    if (*most > best[best_i + steps]) {
      best_i = i;
      best_bin = first + static_cast<int>(most - comb.begin());
    }
  }
  const int k = best_i + steps;
  const double between =
      k > 0 && k + 1 < static_cast<int>(best.size())
          ? ParabolicPeak(best[k - 1], best[k], best[k + 1]).value_or(0)
          : 0;
  return {coarse.hz_per_s + (best_i + between) * lines.step,
          map.FrequencyOf(best_bin), coarse.score};
}

}  // namespace

std::vector<DriftEstimate> EstimateDrift(std::span<const float> samples,
                                         const ModeShape& shape, double min_hz,
                                         double max_hz, double centre_s,
                                         double min_score, int max_count) {
  Coarse coarse = CoarseEstimates(samples, shape, min_hz, max_hz, centre_s,
                                  min_score, max_count);
  for (DriftEstimate& estimate : coarse.estimates) {
    estimate = Refine(samples, shape, estimate, coarse.step, centre_s);
  }
  return coarse.estimates;
}

}  // namespace beaconbench
