// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/check/diagnose.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <span>

#include "beaconbench/check/drift.h"
#include "beaconbench/dsp/noise_floor.h"
#include "beaconbench/dsp/power_map.h"
#include "beaconbench/dsp/snr.h"
#include "beaconbench/dsp/tone_power.h"

namespace beaconbench {
namespace {

constexpr std::array<std::string_view, 11> kFaultNames = {"none",
                                                          "packing_reversed",
                                                          "order_reversed",
                                                          "data_sync_swapped",
                                                          "tones_exchanged",
                                                          "tone_stuck",
                                                          "tone_missing",
                                                          "spacing_wrong",
                                                          "rate_wrong",
                                                          "early",
                                                          "late"};

// How far the expected pattern must stand out of the search's noise to
// count as present: calibrated on recordings of noise alone (the commit
// says how), for no fault and for the best of all faults searched.
// A transmission within kNearStart_s of its expected start needs less,
// since fewer placements are searched there.
constexpr double kPresentSigma = 7.0;
constexpr double kPresentNearSigma = 5.5;
constexpr double kNearStart_s = 1.0;
constexpr double kPresentAnyFaultSigma = 9.0;
constexpr double kRefineSigma = 10.0;
// Another message's data agrees this well in under 1 % of transmissions
// (the sum of n signs of mean zero over its spread, about normal); the
// expected one at -28 dB in about 95 %, and noise where the pattern
// stands highest in about 70 %: it tells messages apart, not noise.
constexpr double kDataAgreement = 2.5;
// A fault of the symbols is named only when its pattern holds this much
// more power than the expected one, a margin no noise reaches.
constexpr double kFaultGain = 1.25;
constexpr double kFaultMarginSigma = 6.0;
constexpr double kGridMarginSigma = 3.0;
// A rate that only any symbols show (RateOfAnySymbols) stands out of the
// other rates' by this much, which noise's best of 21 rates rarely
// reaches.
constexpr double kRateOfAnySigma = 8.0;
// A fault is a finding where its version of the expected symbols fits
// this many standard deviations better than its version of each other
// message (a fault of the expected message at -15 dB: about 8).
constexpr double kOtherMarginSigma = 3.0;
// A fault of the symbols is searched at another spacing or rate only
// where the expected symbols there still leave more than this share of
// the symbols' strongest tones elsewhere (a clean signal of the wrong
// rate: a few in a hundred at -15 dB).
constexpr double kStillWrongShare = 0.1;
// A stuck tone: on in this share of the symbols of the transmission's
// time, at this power over a symbol's noise or more (noise alone reaches
// it in 2 % of symbols, a tone of the data in a quarter).
constexpr double kSteadyShare = 0.9;
constexpr double kSteadyPower = 4.0;
// Spacing and rate are wrong beyond 1 %, the start beyond half a second;
// the spacing only beyond this many of its measurement's deviations too,
// as a weak JT4A minute's measured spacing lies low and scatters further
// than the deviation says (the commit gives the figures).
constexpr double kGridTolerance = 0.01;
constexpr double kSpacingDeviations = 6;
// The spacings and rates searched: steps of 1 % up to 10 % off, the
// tolerance's step, so that a wrong one lies within half a step of one.
constexpr double kGridStep = 0.01;
constexpr int kGridSteps = 10;
// The power map reaches this many bins of 1/T beyond the outermost tones
// searched: their main lobes.
constexpr double kLobeBins = 2;
constexpr double kStartTolerance_s = 0.5;
// How early a transmission may start, before the recording.
constexpr double kEarliest_s = 6;

// One way the beacon may have sent the expected symbols.
struct Hypothesis {
  SymbolFault symbol_fault;
  std::vector<int> symbols;
  double spacing_factor = 1;
  double rate_factor = 1;
  // A linear drift of every tone, in Hz a second.
  double drift_hz_per_s = 0;
};

struct Placement {
  int frame = 0;
  int bin = 0;
  double top = 0;     // the best score
  double excess = 0;  // over the median score of the search
  double sigma = 1;   // the scores' spread, from their median deviation
  // The best placement starting in the frames [near_first, near_last].
  int near_frame = 0;
  int near_bin = 0;
  double near_excess = 0;
};

// Where hypothesis h puts symbol k and tone j on the map, in frames and
// bins from its first symbol's frame and tone 0's bin.
struct Offsets {
  std::vector<int> frame_of;
  std::array<int, 4> bin_of;
  std::vector<int> drift_of;  // bins symbol k's tones have drifted
};

Offsets OffsetsOf(const PowerMap& map, const Expectation& expected,
                  const Hypothesis& h) {
  const SymbolGrid& grid = expected.grid;
  Offsets o;
  o.frame_of.resize(h.symbols.size());
  for (std::size_t k = 0; k < h.symbols.size(); ++k) {
    o.frame_of[k] =
        static_cast<int>(std::lround(k * grid.symbol_s * h.rate_factor *
                                     map.sample_rate / map.layout.hop_samples));
  }
  for (int j = 0; j < 4; ++j) {
    o.bin_of[j] = static_cast<int>(std::lround(
        (grid.tones_hz[j] - grid.tones_hz[0]) * h.spacing_factor / map.bin_hz));
  }
  o.drift_of.resize(h.symbols.size());
  for (std::size_t k = 0; k < h.symbols.size(); ++k) {
    o.drift_of[k] = static_cast<int>(std::lround(
        DriftOffsetHz(h.drift_hz_per_s, (k + 0.5) * grid.symbol_s) /
        map.bin_hz));
  }
  return o;
}

// One symbol's part of the scores of Search: start s adds the map's
// power at frame s + moved in bin `column` + tone 0's row, for the starts
// [first, last) whose frame the map holds.
struct Term {
  int moved;
  int first, last;
  int column;
};

std::vector<Term> TermsOf(const PowerMap& map, const Hypothesis& h,
                          const std::vector<int>& frame_of,
                          const std::array<int, 4>& bin_of,
                          const std::vector<int>& drift_of, int low_bin,
                          int lead, int starts) {
  std::vector<Term> terms;
  for (std::size_t k = 0; k < h.symbols.size(); ++k) {
    if (h.symbols[k] == kNoTone) continue;
    const int moved = frame_of[k] - lead;
    terms.push_back({moved, std::max(0, -moved),
                     std::min(starts, map.frames - moved),
                     low_bin + bin_of[h.symbols[k]] + drift_of[k]});
  }
  return terms;
}

// Adds term t's powers to the starts [from, to) of tone 0's row b.
void AddTerm(const PowerMap& map, const Term& t, int b, int from, int to,
             float* row) {
  const float* power =
      &map.power[static_cast<std::size_t>(t.column + b) * map.frames];
  const int first = std::max(from, t.first);
  const int last = std::min(to, t.last);
  for (int s = first; s < last; ++s) row[s] += power[s + t.moved];
}

// Adds four terms' powers to the starts [from, to) of tone 0's row b,
// all of which each term holds, in the terms' order.
void AddFour(const PowerMap& map, std::span<const Term> four, int b, int from,
             int to, float* row) {
  std::array<const float*, 4> p;
  for (int j = 0; j < 4; ++j) {
    p[j] =
        &map.power[static_cast<std::size_t>(four[j].column + b) * map.frames +
                   (from + four[j].moved)];
  }
  float* out = row + from;
  for (int n = 0; n < to - from; ++n) {
    out[n] = out[n] + p[0][n] + p[1][n] + p[2][n] + p[3][n];
  }
}

// The scores of Search (tone 0's row b at low_bin + b, its starts side by
// side): every term's powers summed in the terms' order. Four terms at a
// time add to each start where all four hold it, the sum stored once
// rather than four times.
std::vector<float> SumTerms(const PowerMap& map, const std::vector<Term>& terms,
                            int width, int starts) {
  std::vector<float> scores(static_cast<std::size_t>(width) * starts, 0.0f);
  for (int b = 0; b < width; ++b) {
    float* row = &scores[static_cast<std::size_t>(b) * starts];
    std::size_t i = 0;
    for (; i + 4 <= terms.size(); i += 4) {
      const std::span<const Term> four(&terms[i], 4);
      int from = 0, to = starts;
      for (const Term& t : four) {
        from = std::max(from, t.first);
        to = std::min(to, t.last);
      }
      to = std::max(from, to);
      for (const Term& t : four) AddTerm(map, t, b, 0, from, row);
      if (from < to) AddFour(map, four, b, from, to, row);
      for (const Term& t : four) AddTerm(map, t, b, to, starts, row);
    }
    for (; i < terms.size(); ++i) AddTerm(map, terms[i], b, 0, starts, row);
  }
  return scores;
}

// Where a search's starts lie: score s puts the first symbol at frame
// s - lead. A transmission may start before the recording does, by as
// much as a receiver looks for one early, or as the decoder found it; and
// end after it by as much again: a recording stopped early, or one
// shorter than a transmission, holds the rest.
struct Starts {
  int lead = 0;
  int count = 0;
};

Starts StartsOf(const PowerMap& map, const Expectation& expected,
                int last_frame_of) {
  const double earliest_s =
      std::max(kEarliest_s, kNearStart_s - expected.look_start_s.value_or(0));
  Starts starts;
  starts.lead = static_cast<int>(
      std::lround(earliest_s * map.sample_rate / map.layout.hop_samples));
  starts.count = 2 * starts.lead + map.frames - last_frame_of;
  return starts;
}

// What the score of each start would be on noise alone, measured apart
// from any pattern: on noise a bin's power is exponential, its standard
// deviation its mean, and the mean of frame f is its noise floor across
// the map's bins, mu_f (a transmission's few bins do not move it; a level
// that changes in time, or digital silence, does). A score sums one power
// from each symbol's frame, so on noise it has the mean sum mu_f and the
// variance sum mu_f^2 over those frames. Where the pattern's own signal
// fills most placements (a drifting pattern in a band of a few bins), the
// scores' own median and spread would measure the signal, not the noise.
struct StartNoise {
  std::vector<double> mean, sd;
};

// The StartNoise of the search of h on the map: the same for every tone
// 0 and every drift.
StartNoise NoiseOfSearch(const PowerMap& map, const Expectation& expected,
                         const Hypothesis& h) {
  // mu_f of each frame.
  std::vector<double> floors(map.frames);
  std::vector<float> column(map.bins);
  for (int f = 0; f < map.frames; ++f) {
    for (int b = 0; b < map.bins; ++b) column[b] = map.At(f, b);
    floors[f] = NoiseFloor(column);
  }
  const Offsets o = OffsetsOf(map, expected, h);
  const Starts starts = StartsOf(map, expected, o.frame_of.back());
  StartNoise noise;
  if (starts.count <= 0) return noise;
  noise.mean.assign(starts.count, 0);
  std::vector<double> variance(starts.count, 0);
  for (const Term& t : TermsOf(map, h, o.frame_of, o.bin_of, o.drift_of, 0,
                               starts.lead, starts.count)) {
    for (int s = t.first; s < t.last; ++s) {
      noise.mean[s] += floors[s + t.moved];
      variance[s] += floors[s + t.moved] * floors[s + t.moved];
    }
  }
  for (const double v : variance) {
    noise.sd.push_back(std::max(std::sqrt(v), 1e-9));
  }
  return noise;
}

// The best of the starts [from, to] over every tone 0: the highest score
// over `noise`'s mean at the start, in its standard deviations (with no
// noise given, the highest score); of equal ones the earliest start,
// then the lowest tone 0. Returns the score, its start and its row.
struct Best {
  double score = -std::numeric_limits<double>::infinity();
  int start = 0, row = 0;
};

Best BestOf(const std::vector<float>& scores, int count, int width, int from,
            int to, const StartNoise* noise) {
  Best best;
  double best_z = -std::numeric_limits<double>::infinity();
  for (int b = 0; b < width; ++b) {
    const float* row = &scores[static_cast<std::size_t>(b) * count];
    int s = static_cast<int>(std::max_element(row + from, row + to + 1) - row);
    double z = row[s];
    if (noise) {
      z = -std::numeric_limits<double>::infinity();
      for (int t = from; t <= to; ++t) {
        const double zt = (row[t] - noise->mean[t]) / noise->sd[t];
        if (zt > z) {
          z = zt;
          s = t;
        }
      }
    }
    if (z > best_z || (z == best_z && s < best.start)) {
      best_z = z;
      best = {row[s], s, b};
    }
  }
  return best;
}

// The best placement of hypothesis h on the map (by bin). The score of a
// placement is the sum of the map's power at each symbol's tone; tone 0
// ranges over [low_bin, high_bin]. Its excess and deviation are over the
// scores of the whole search, or, given `noise` (NoiseOfSearch, for h's
// symbols and rate), over the noise measured apart from them.
Placement Search(const PowerMap& map, const Expectation& expected,
                 const Hypothesis& h, int low_bin, int high_bin, int near_first,
                 int near_last, const StartNoise* noise = nullptr) {
  const auto [frame_of, bin_of, drift_of] = OffsetsOf(map, expected, h);
  const int top = *std::max_element(bin_of.begin(), bin_of.end());
  const auto [least, most] =
      std::minmax_element(drift_of.begin(), drift_of.end());
  low_bin = std::max(low_bin, -*least);
  high_bin = std::min(high_bin, map.bins - 1 - top - *most);
  const auto [lead, starts] = StartsOf(map, expected, frame_of.back());
  Placement best;
  if (starts <= 0 || high_bin < low_bin) return best;
  const int width = high_bin - low_bin + 1;
  const std::vector<Term> terms =
      TermsOf(map, h, frame_of, bin_of, drift_of, low_bin, lead, starts);
  std::vector<float> scores = SumTerms(map, terms, width, starts);
  const Best found = BestOf(scores, starts, width, 0, starts - 1, noise);
  best.frame = found.start - lead;
  best.bin = low_bin + found.row;
  best.top = found.score;
  const int first = std::max(near_first + lead, 0);
  const int last = std::min(near_last + lead, starts - 1);
  const Best near = first <= last
                        ? BestOf(scores, starts, width, first, last, noise)
                        : Best{};
  if (first <= last) {
    best.near_frame = near.start - lead;
    best.near_bin = low_bin + near.row;
  }
  if (noise) {
    best.excess = found.score - noise->mean[found.start];
    best.sigma = noise->sd[found.start];
    if (first <= last) best.near_excess = near.score - noise->mean[near.start];
    return best;
  }
  const double median = Median<float>(scores);
  best.excess = found.score - median;
  if (first <= last) best.near_excess = near.score - median;
  for (float& v : scores) v = static_cast<float>(std::abs(v - median));
  best.sigma = std::max(1.4826 * Median<float>(scores), 1e-9);
  return best;
}

// Whether the data bits agree: the sync vector is half of every symbol,
// so a transmission of another message matches half the symbols too.
// Each symbol's power on its tone less the power on the tone with the
// same sync bit and the other data bit has a mean of zero for another
// message's data and for noise; the sum over the symbols is taken in
// units of its own spread, which scales with the signal.
double DataAgreement(const PowerMap& map, const Expectation& expected,
                     const Hypothesis& h, int frame, int bin) {
  const auto [frame_of, bin_of, drift_of] = OffsetsOf(map, expected, h);
  double sum = 0, squares = 0;
  for (std::size_t k = 0; k < h.symbols.size(); ++k) {
    const int f = frame + frame_of[k];
    const int s = h.symbols[k];
    if (s == kNoTone || f < 0 || f >= map.frames) continue;
    const int sent = bin + bin_of[s] + drift_of[k];
    const int other = bin + bin_of[s ^ 2] + drift_of[k];
    if (std::min(sent, other) < 0 || std::max(sent, other) >= map.bins) {
      continue;
    }
    const double d = map.At(f, sent) - map.At(f, other);
    sum += d;
    squares += d * d;
  }
  return squares > 0 ? sum / std::sqrt(squares) : 0;
}

std::vector<Hypothesis> Hypotheses(std::span<const int> symbols) {
  std::vector<Hypothesis> list;
  const auto add = [&](SymbolFault f) {
    list.push_back({f, ApplySymbolFault(symbols, f)});
  };
  add({});
  add({Fault::kPackingReversed});
  add({Fault::kOrderReversed});
  add({Fault::kDataSyncSwapped});
  for (int a = 0; a < 4; ++a) {
    for (int b = a + 1; b < 4; ++b) {
      if (a != 1 || b != 2) add({Fault::kTonesExchanged, a, b});
    }
  }
  for (int a = 0; a < 4; ++a) add({Fault::kToneStuck, a});
  for (int a = 0; a < 4; ++a) {
    for (int b = 0; b < 4; ++b) {
      if (a != b) add({Fault::kToneMissing, a, b});
    }
  }
  // Spacing and rate are searched in steps of kGridStep up to kGridSteps
  // of them off, and measured exactly once found.
  for (int step = -kGridSteps; step <= kGridSteps; ++step) {
    if (step == 0) continue;
    const double factor = 1 + step * kGridStep;
    list.push_back({{}, {symbols.begin(), symbols.end()}, factor});
    list.push_back({{}, {symbols.begin(), symbols.end()}, 1, factor});
  }
  return list;
}

bool IsSymbolFault(const Hypothesis& h) {
  return h.symbol_fault.fault != Fault::kNone;
}

bool IsOtherGrid(const Hypothesis& h) {
  return h.spacing_factor != 1 || h.rate_factor != 1;
}

// The spacing or rate, of those searched with the expected symbols, that
// beats them at theirs by more than noise does: its index, else 0.
std::size_t BestGrid(const std::vector<Hypothesis>& hypotheses,
                     const std::vector<Placement>& placed) {
  const Placement& none = placed[0];
  std::size_t best = 0;
  for (std::size_t i = 1; i < placed.size(); ++i) {
    if (IsSymbolFault(hypotheses[i]) || !IsOtherGrid(hypotheses[i])) continue;
    if (placed[i].excess > none.excess + kGridMarginSigma * none.sigma &&
        placed[i].excess > placed[best].excess) {
      best = i;
    }
  }
  return best;
}

// The share of the symbols of h, placed at (frame, bin), whose tone is
// not the strongest of the four on the map.
double WrongShare(const PowerMap& map, const Expectation& expected,
                  const Hypothesis& h, int frame, int bin) {
  const Offsets o = OffsetsOf(map, expected, h);
  int held = 0, wrong = 0;
  for (std::size_t k = 0; k < h.symbols.size(); ++k) {
    const int f = frame + o.frame_of[k];
    if (h.symbols[k] == kNoTone || f < 0 || f >= map.frames) continue;
    const auto power = [&](int tone) {
      const int column = bin + o.bin_of[tone] + o.drift_of[k];
      return column < 0 || column >= map.bins ? 0.0f : map.At(f, column);
    };
    ++held;
    for (int j = 0; j < 4; ++j) {
      if (power(j) > power(h.symbols[k])) {
        ++wrong;
        break;
      }
    }
  }
  return held > 0 ? static_cast<double>(wrong) / held : 0;
}

// The tone whose symbols carry no power while the others do: a tone the
// beacon leaves silent. kNoTone when every tone is there.
int SilentTone(std::span<const float> samples, double sample_rate,
               const Measurement& m, std::span<const int> symbols) {
  const SymbolGrid& g = m.grid;
  std::array<double, 4> on{};
  std::array<int, 4> on_count{};
  std::vector<double> off;
  for (std::size_t k = 0; k < symbols.size(); ++k) {
    for (int j = 0; j < 4; ++j) {
      const double p =
          TonePower(samples, sample_rate, g.start_s + k * g.symbol_s,
                    g.symbol_s, g.tones_hz[j]);
      if (j == symbols[k]) {
        on[j] += p;
        ++on_count[j];
      } else {
        off.push_back(p);
      }
    }
  }
  const double noise = NoiseFloor(std::move(off));
  std::array<double, 4> excess{};
  for (int j = 0; j < 4; ++j) {
    excess[j] = on_count[j] ? on[j] / on_count[j] / noise - 1 : 0;
  }
  for (int j = 0; j < 4; ++j) {
    if (on_count[j] < 4) continue;
    double others = 0;
    int n = 0;
    for (int i = 0; i < 4; ++i) {
      if (i != j && on_count[i] > 0) {
        others += excess[i];
        ++n;
      }
    }
    // Each other tone stands 3 dB or more above the noise of a symbol,
    // and this one holds under a tenth of their power.
    if (n > 0 && others / n > 2 && excess[j] < 0.1 * others / n) return j;
  }
  return kNoTone;
}

// How much better the symbols of `h` fit at (frame, bin) than those of
// `other`: the power on the tones where they differ, one's less the
// other's, summed in units of its own spread (about a standard normal
// where neither is on the air).
double FitOver(const PowerMap& map, const Expectation& expected,
               const Hypothesis& h, const std::vector<int>& other, int frame,
               int bin) {
  // Named, not bound: clang 14 cannot capture a structured binding.
  const Offsets offsets = OffsetsOf(map, expected, h);
  const std::vector<int>& frame_of = offsets.frame_of;
  const std::array<int, 4>& bin_of = offsets.bin_of;
  double sum = 0, squares = 0;
  for (std::size_t k = 0; k < h.symbols.size(); ++k) {
    const int f = frame + frame_of[k];
    const int a = h.symbols[k], b = other[k];
    if (a == b || f < 0 || f >= map.frames) continue;
    const auto power = [&](int s) {
      const int column = bin + bin_of[s] + offsets.drift_of[k];
      return s == kNoTone || column < 0 || column >= map.bins
                 ? 1.0
                 : static_cast<double>(map.At(f, column));
    };
    const double d = power(a) - power(b);
    sum += d;
    squares += d * d;
  }
  return squares > 0 ? sum / std::sqrt(squares) : 0;
}

// Whether the stuck tone of `h` placed at (frame, bin) is held through
// the transmission's time, as far as the recording holds it: about as
// strong in nearly every symbol, where noise falls below half its median
// in three symbols of ten, and a tone that stops part way (a carrier
// before silence) in all that follow.
bool HeldThroughout(const PowerMap& map, const Expectation& expected,
                    const Hypothesis& h, int frame, int bin) {
  const Offsets offsets = OffsetsOf(map, expected, h);
  const int column = bin + offsets.bin_of[h.symbol_fault.tone];
  if (column < 0 || column >= map.bins) return false;
  std::vector<double> powers;
  for (const int offset : offsets.frame_of) {
    const int f = frame + offset;
    if (f >= 0 && f < map.frames) powers.push_back(map.At(f, column));
  }
  if (powers.size() < h.symbols.size() / 2) return false;
  const double median = Median<double>(powers);
  const auto on = std::count_if(powers.begin(), powers.end(),
                                [&](double p) { return p > median / 2; });
  return on >= kSteadyShare * static_cast<double>(powers.size());
}

// Whether the fault of `h` is a finding: its version of the expected
// symbols fits the recording at (frame, bin) clearly better than its
// version of each other message. A stuck tone sends no message: its
// evidence is the tone held through the transmission.
bool FitsBetterThanOthers(const PowerMap& map, const Expectation& expected,
                          const Hypothesis& h, int frame, int bin) {
  if (h.symbol_fault.fault == Fault::kToneStuck) {
    return HeldThroughout(map, expected, h, frame, bin);
  }
  for (const std::vector<int>& other : expected.others) {
    const std::vector<int> sent = ApplySymbolFault(other, h.symbol_fault);
    if (FitOver(map, expected, h, sent, frame, bin) < kOtherMarginSigma) {
      return false;
    }
  }
  return true;
}

struct SteadyTone {
  int tone = kNoTone;
  double hz = 0;
  double snr_db = 0;
};

// A tone of the expected ones held through the transmission's time,
// where the grid starts it: the classic failure of a beacon's tone
// controller, which may last the whole recording (and would then be the
// noise floor of a map normalised per bin). One tone alone is steady.
SteadyTone FindSteadyTone(std::span<const float> samples, double sample_rate,
                          const Expectation& expected, double lowest_hz,
                          double highest_hz) {
  const SymbolGrid& grid = expected.grid;
  const double length_s = grid.symbol_s * expected.symbols.size();
  const long first = std::max(0L, std::lround(grid.start_s * sample_rate));
  const long last =
      std::min(static_cast<long>(samples.size()),
               std::lround((grid.start_s + length_s) * sample_rate));
  SteadyTone found;
  if (last - first < std::lround(0.5 * length_s * sample_rate)) return found;
  PowerMapLayout layout;
  layout.frame_samples =
      static_cast<int>(std::lround(grid.symbol_s * sample_rate));
  layout.hop_samples = layout.frame_samples;
  layout.fft_size = 2 * layout.frame_samples;
  const double shift = grid.tones_hz[3] - grid.tones_hz[0];
  layout.low_hz = lowest_hz - 4 / grid.symbol_s;
  layout.high_hz = highest_hz + shift + 4 / grid.symbol_s;
  layout.floor = PowerMapFloor::kWholeMap;
  const PowerMap map =
      ComputePowerMap(samples.subspan(static_cast<std::size_t>(first),
                                      static_cast<std::size_t>(last - first)),
                      sample_rate, layout);
  if (map.frames == 0) return found;
  // The steady lines: runs of bins on in nearly every symbol, each at its
  // bin of most power.
  std::vector<int> lines;
  std::vector<double> means;
  bool in_line = false;
  for (int b = std::max(0, map.BinOf(lowest_hz));
       b <= std::min(map.bins - 1, map.BinOf(highest_hz + shift)); ++b) {
    // On, and steady: a tone's power is about the same in every symbol,
    // where the leakage of a transmission's tones into a bin between them
    // changes with each symbol's tone.
    std::vector<float> powers(static_cast<std::size_t>(map.frames));
    for (int f = 0; f < map.frames; ++f) powers[f] = map.At(f, b);
    std::vector<float> sorted = powers;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2,
                     sorted.end());
    const float median = sorted[sorted.size() / 2];
    int on = 0;
    double mean = 0;
    for (const float p : powers) {
      on += p > kSteadyPower && p > median / 2;
      mean += p;
    }
    mean /= map.frames;
    if (on < kSteadyShare * map.frames) {
      in_line = false;
      continue;
    }
    if (!in_line) {
      lines.push_back(b);
      means.push_back(mean);
    } else if (mean > means.back()) {
      lines.back() = b;
      means.back() = mean;
    }
    in_line = true;
  }
  if (lines.size() != 1) return found;
  // Which tone it holds: the nearest, within the tuning's tolerance and
  // half a spacing (JT4's tones lie closer than a receiver's tuning).
  const double hz = map.FrequencyOf(lines[0]);
  const double reach = std::min(expected.tolerance_hz,
                                (grid.tones_hz[1] - grid.tones_hz[0]) / 2);
  for (int j = 0; j < 4; ++j) {
    if (std::abs(hz - grid.tones_hz[j]) > reach) continue;
    found.tone = j;
    found.hz = hz;
    // The map's unit is the noise in a bin of 1/T Hz.
    found.snr_db =
        10 * std::log10(std::max(means[0] - 1, 1e-3) / (2500 * grid.symbol_s));
  }
  return found;
}

// The expected symbols drifting by up to kMaxDrift Hz a minute, in steps
// that leave them under a bin off at either end: the best drift whose
// pattern stands out as clearly as a fault's must (and beats `to_beat`),
// with the data bits agreeing there.
std::optional<Diagnosis> SearchDrift(const PowerMap& map,
                                     const Expectation& expected, int low_bin,
                                     int high_bin, int near_first,
                                     int near_last, double to_beat) {
  const SymbolGrid& grid = expected.grid;
  const int count = static_cast<int>(expected.symbols.size());
  const double length_s = count * grid.symbol_s;
  const double step = 2 * map.bin_hz / length_s;  // Hz a second
  const int steps = static_cast<int>(kMaxDriftHzPerMinute / 60 / step);
  const StartNoise noise = NoiseOfSearch(map, expected, {{}, expected.symbols});
  Hypothesis best;
  Placement best_place;
  double best_sigma = 0;
  // From two steps on: a drift of one step moves the tones by under two
  // bins, which the measurement of the undrifted pattern measures closer.
  for (int i = -steps; i <= steps; ++i) {
    if (std::abs(i) < 2) continue;
    Hypothesis h{{}, expected.symbols, 1, 1, i * step};
    const Placement p = Search(map, expected, h, low_bin, high_bin, near_first,
                               near_last, &noise);
    if (p.excess / p.sigma > best_sigma) {
      best_sigma = p.excess / p.sigma;
      best = std::move(h);
      best_place = p;
    }
  }
  if (best_sigma < kPresentAnyFaultSigma || best_place.top <= to_beat ||
      DataAgreement(map, expected, best, best_place.frame, best_place.bin) <
          kDataAgreement ||
      !FitsBetterThanOthers(map, expected, best, best_place.frame,
                            best_place.bin)) {
    return std::nullopt;
  }
  Diagnosis d;
  d.present = true;
  d.sigma = best_sigma;
  d.fault = Fault::kNone;
  d.data_agreement =
      DataAgreement(map, expected, best, best_place.frame, best_place.bin);
  Measurement& m = d.measurement;
  m.grid.start_s = map.StartOf(best_place.frame);
  m.grid.symbol_s = grid.symbol_s;
  const double tone0 = map.FrequencyOf(best_place.bin);
  for (int j = 0; j < 4; ++j) {
    m.grid.tones_hz[j] = tone0 + grid.tones_hz[j] - grid.tones_hz[0];
    m.tones_hz[j] = m.grid.tones_hz[j] + best.drift_hz_per_s * length_s / 2;
  }
  m.spacing_hz = (grid.tones_hz[3] - grid.tones_hz[0]) / 3;
  m.symbol_rate_baud = 1 / grid.symbol_s;
  m.drift_hz = best.drift_hz_per_s * length_s;
  // Each symbol's strongest tone, where the drift has taken it.
  const auto [frame_of, bin_of, drift_of] = OffsetsOf(map, expected, best);
  double on = 0;
  int on_count = 0;
  m.received.assign(count, kNoTone);
  for (int k = 0; k < count; ++k) {
    const int f = best_place.frame + frame_of[k];
    if (f < 0 || f >= map.frames) continue;
    int strongest = 0;
    for (int j = 1; j < 4; ++j) {
      const int a = best_place.bin + bin_of[j] + drift_of[k];
      const int b = best_place.bin + bin_of[strongest] + drift_of[k];
      if (map.At(f, a) > map.At(f, b)) strongest = j;
    }
    m.received[k] = strongest;
    ++d.symbols_held;
    d.symbol_errors += strongest != expected.symbols[k];
    on += map.At(f, best_place.bin + bin_of[expected.symbols[k]] + drift_of[k]);
    ++on_count;
  }
  // The map's unit is the noise in a bin of 1/T Hz.
  m.snr_db = SnrIn2500Hz(on_count ? on / on_count : 1, grid.symbol_s);
  return d;
}

// The diagnosis of a steady tone where the transmission should be.
Diagnosis StuckDiagnosis(const Expectation& expected,
                         const SteadyTone& steady) {
  Diagnosis d;
  d.present = true;
  d.symbol_fault = {Fault::kToneStuck, steady.tone};
  d.fault = Fault::kToneStuck;
  d.faults = {Fault::kToneStuck};
  d.stuck_hz = steady.hz;
  Measurement& m = d.measurement;
  m.grid = expected.grid;
  m.tones_hz[steady.tone] = steady.hz;
  m.received.assign(expected.symbols.size(), steady.tone);
  m.snr_db = steady.snr_db;
  for (const int s : expected.symbols) d.symbol_errors += s != steady.tone;
  d.symbols_held = static_cast<int>(expected.symbols.size());
  return d;
}

}  // namespace

std::string_view FaultName(Fault fault) {
  return kFaultNames[static_cast<std::size_t>(fault)];
}

std::optional<Fault> FaultNamed(std::string_view name) {
  for (std::size_t i = 0; i < kFaultNames.size(); ++i) {
    if (kFaultNames[i] == name) return static_cast<Fault>(i);
  }
  return std::nullopt;
}

std::vector<int> ApplySymbolFault(std::span<const int> symbols,
                                  const SymbolFault& fault) {
  const int count = static_cast<int>(symbols.size());
  std::vector<int> sent(symbols.begin(), symbols.end());
  switch (fault.fault) {
    case Fault::kPackingReversed:
      for (int k = 0; k < count; ++k) {
        const int from = k / 4 * 4 + 3 - k % 4;
        sent[k] = from < count ? symbols[from] : 0;
      }
      break;
    case Fault::kOrderReversed:
      std::reverse(sent.begin(), sent.end());
      break;
    case Fault::kDataSyncSwapped:
      for (int& s : sent) s = (s & 1) << 1 | s >> 1;
      break;
    case Fault::kTonesExchanged:
      for (int& s : sent) {
        if (s == fault.tone) {
          s = fault.other;
        } else if (s == fault.other) {
          s = fault.tone;
        }
      }
      break;
    case Fault::kToneStuck:
      std::fill(sent.begin(), sent.end(), fault.tone);
      break;
    case Fault::kToneMissing:
      std::replace(sent.begin(), sent.end(), fault.tone, fault.other);
      break;
    default:
      break;
  }
  return sent;
}

namespace {

// Whether most of the symbols the recording holds of a transmission on
// `grid` are digital silence, samples of exactly 0: a recording stopped
// or a sound card's stream gone dry. There the map has no noise, its
// floor is only the clamp far under its strongest bin, and any power at
// all (a carrier's last seconds) would stand out of it without limit.
bool MostlySilent(std::span<const float> samples, double sample_rate,
                  const SymbolGrid& grid, std::size_t symbol_count) {
  int held = 0, silent = 0;
  for (std::size_t k = 0; k < symbol_count; ++k) {
    const long first = std::lround((grid.start_s + k * grid.symbol_s) *
                                   sample_rate);
    const long last = std::lround((grid.start_s + (k + 1) * grid.symbol_s) *
                                  sample_rate);
    if (first < 0 || last > static_cast<long>(samples.size())) continue;
    ++held;
    silent += std::all_of(samples.begin() + first, samples.begin() + last,
                          [](float x) { return x == 0; });
  }
  return held > 0 && 2 * silent >= held;
}

Diagnosis Diagnose(std::span<const float> samples, double sample_rate,
                   const Expectation& expected);

}  // namespace

Diagnosis CheckExpected(std::span<const float> samples, double sample_rate,
                        const Expectation& expected) {
  Diagnosis d = Diagnose(samples, sample_rate, expected);
  if (d.present && MostlySilent(samples, sample_rate, d.measurement.grid,
                                expected.symbols.size())) {
    d.present = false;
    d.fault = Fault::kNone;
    d.faults.clear();
    d.symbol_fault = {};
  }
  return d;
}

namespace {

// Where the search looks: one power map over the band tone 0 may lie in
// with room for the widest spacing and the furthest drift searched, tone
// 0's bins in it, and the frames within kNearStart_s of the start looked
// at first.
struct SearchArea {
  PowerMap map;
  double lowest_hz = 0, highest_hz = 0;  // of tone 0
  int low_bin = 0, high_bin = 0;
  int near_first = 0, near_last = 0;
};

SearchArea MapSearchArea(std::span<const float> samples, double sample_rate,
                         const Expectation& expected) {
  const SymbolGrid& grid = expected.grid;
  const double span_hz =
      (grid.tones_hz[3] - grid.tones_hz[0]) * (1 + kGridSteps * kGridStep);
  PowerMapLayout layout;
  layout.frame_samples =
      static_cast<int>(std::lround(grid.symbol_s * sample_rate));
  // An eighth of a symbol in time and an eighth of the symbol rate in
  // frequency lose under 0.5 dB where the pattern falls between them.
  layout.hop_samples = std::max(1, layout.frame_samples / 8);
  layout.fft_size = 4 * layout.frame_samples;
  SearchArea area;
  area.lowest_hz =
      std::max(expected.min_tone0_hz, grid.tones_hz[0] - expected.tolerance_hz);
  area.highest_hz =
      std::min(expected.max_tone0_hz, grid.tones_hz[0] + expected.tolerance_hz);
  // Room for the tones to drift as far as SearchDrift looks, and for the
  // outer tones' main lobes beyond the band.
  const double drift_hz = kMaxDriftHzPerMinute / 60 * grid.symbol_s *
                          static_cast<double>(expected.symbols.size());
  const double lobe_hz = kLobeBins / grid.symbol_s;
  layout.low_hz = area.lowest_hz - lobe_hz - drift_hz;
  layout.high_hz = area.highest_hz + span_hz + lobe_hz + drift_hz;
  layout.by_bin = true;
  area.map = ComputePowerMap(samples, sample_rate, layout);
  area.low_bin = area.map.BinOf(area.lowest_hz);
  area.high_bin = area.map.BinOf(area.highest_hz);
  const auto frame_at = [&](double s) {
    return static_cast<int>(std::lround(s * sample_rate / layout.hop_samples));
  };
  const double look_s = expected.look_start_s.value_or(grid.start_s);
  area.near_first = frame_at(look_s - kNearStart_s);
  area.near_last = frame_at(look_s + kNearStart_s);
  return area;
}

// The best placement of each hypothesis.
std::vector<Placement> PlaceEach(const SearchArea& area,
                                 const Expectation& expected,
                                 const std::vector<Hypothesis>& hypotheses) {
  std::vector<Placement> placed;
  placed.reserve(hypotheses.size());
  for (const Hypothesis& h : hypotheses) {
    placed.push_back(Search(area.map, expected, h, area.low_bin, area.high_bin,
                            area.near_first, area.near_last));
  }
  return placed;
}

// Whether the expected symbols, without a fault (`none`), or any
// pattern searched (best_sigma) stand out enough to be present.
bool Stands(const Placement& none, double best_sigma) {
  return none.excess / none.sigma >= kPresentSigma ||
         none.near_excess / none.sigma >= kPresentNearSigma ||
         best_sigma >= kPresentAnyFaultSigma;
}

// The map's strongest of the four tones at the expected spacing above
// each tone 0, frame by frame: where a frame holds one symbol, that
// symbol's tone, whichever it is; where it straddles two, less.
PowerMap StrongestTones(const PowerMap& map, const Expectation& expected) {
  PowerMap strongest = map;
  const Offsets o = OffsetsOf(map, expected, {{}, expected.symbols});
  for (int b = 0; b < map.bins; ++b) {
    for (int f = 0; f < map.frames; ++f) {
      float most = 0;
      for (const int offset : o.bin_of) {
        if (b + offset < map.bins) most = std::max(most, map.At(f, b + offset));
      }
      strongest.power[map.IndexOf(f, b)] = most;
    }
  }
  return strongest;
}

// A fault of the symbols that scrambles them (the order reversed) hides
// a wrong rate from the search of the expected symbols (BestGrid): they
// fit no rate. The rate at which any symbols fall best into the frames
// still shows it: every symbol at tone 0 of StrongestTones, at each rate
// searched. Where a transmission fills the band, every rate's pattern
// holds much of it, so a rate stands by its excess over the other rates'
// excesses, in their robust deviations. Its hypothesis, of the expected
// symbols at that rate, where it stands by kRateOfAnySigma; else 0.
std::size_t RateOfAnySymbols(const SearchArea& area,
                             const Expectation& expected,
                             const std::vector<Hypothesis>& hypotheses) {
  const PowerMap strongest = StrongestTones(area.map, expected);
  std::vector<std::size_t> rates = {0};
  std::vector<double> excesses;
  for (std::size_t i = 0; i < hypotheses.size(); ++i) {
    const Hypothesis& h = hypotheses[i];
    if (IsSymbolFault(h) || h.spacing_factor != 1) continue;
    if (i > 0 && h.rate_factor == 1) continue;
    if (i > 0) rates.push_back(i);
    const Hypothesis any{
        {}, std::vector<int>(expected.symbols.size(), 0), 1, h.rate_factor};
    excesses.push_back(Search(strongest, expected, any, area.low_bin,
                              area.high_bin, area.near_first, area.near_last)
                           .excess);
  }
  const std::size_t best = static_cast<std::size_t>(
      std::max_element(excesses.begin(), excesses.end()) - excesses.begin());
  const double median = Median<double>(excesses);
  std::vector<double> deviations;
  for (const double e : excesses) deviations.push_back(std::abs(e - median));
  const double sigma = std::max(1.4826 * Median<double>(deviations), 1e-9);
  return (excesses[best] - median) / sigma >= kRateOfAnySigma ? rates[best] : 0;
}

// A beacon may have two faults at once, one of its symbols and one of its
// spacing or rate. Where another spacing or rate (hypotheses[grid]) beats
// the expected one and still leaves many symbols wrong, each fault of the
// symbols is searched at that spacing and rate as well: only then, so that
// a beacon with one fault, or none, costs no more.
void AddFaultsAtGrid(const SearchArea& area, const Expectation& expected,
                     std::size_t grid, std::vector<Hypothesis>& hypotheses,
                     std::vector<Placement>& placed) {
  if (grid == 0 ||
      WrongShare(area.map, expected, hypotheses[grid], placed[grid].frame,
                 placed[grid].bin) <= kStillWrongShare) {
    return;
  }
  std::vector<Hypothesis> at_grid;
  for (const Hypothesis& h : hypotheses) {
    // A tone held throughout has no rate or spacing to be wrong.
    const Fault fault = h.symbol_fault.fault;
    if (fault == Fault::kNone || fault == Fault::kToneStuck) continue;
    at_grid.push_back(h);
    at_grid.back().spacing_factor = hypotheses[grid].spacing_factor;
    at_grid.back().rate_factor = hypotheses[grid].rate_factor;
  }
  for (const Placement& p : PlaceEach(area, expected, at_grid)) {
    placed.push_back(p);
  }
  hypotheses.insert(hypotheses.end(), at_grid.begin(), at_grid.end());
}

// The hypothesis that stands clearly above no fault (the first), or no
// fault: another spacing or rate by more than noise does, a fault of the
// symbols by kFaultGain and kFaultMarginSigma over the expected symbols
// at its spacing and rate (no fault, or hypotheses[grid]), and only where
// it fits the expected message better than the others.
std::size_t Choose(const SearchArea& area, const Expectation& expected,
                   const std::vector<Hypothesis>& hypotheses,
                   const std::vector<Placement>& placed, std::size_t grid) {
  const Placement& none = placed[0];
  std::size_t chosen = 0;
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const bool better = placed[i].excess > placed[chosen].excess;
    const Placement& base = IsOtherGrid(hypotheses[i]) ? placed[grid] : none;
    if (!IsSymbolFault(hypotheses[i])) {
      // Another spacing or rate must beat the expected one by more than
      // noise does, or a weak signal's noise would name one.
      if (better && !IsSymbolFault(hypotheses[chosen]) &&
          placed[i].excess > none.excess + kGridMarginSigma * none.sigma) {
        chosen = i;
      }
    } else if (better &&
               placed[i].excess >
                   kFaultGain * base.excess + kFaultMarginSigma * none.sigma) {
      chosen = i;
    }
  }
  // A fault that fits another message as well as the expected one is no
  // finding: the expected message is then judged as it is, at the
  // spacing or rate that stands.
  if (IsSymbolFault(hypotheses[chosen]) &&
      !FitsBetterThanOthers(area.map, expected, hypotheses[chosen],
                            placed[chosen].frame, placed[chosen].bin)) {
    chosen = grid;
  }
  return chosen;
}

// Where no fault and no other spacing or rate stands, and the expected
// symbols' data bits do not agree, a fault of the symbols searched at a
// rate that only any symbols show, standing in Choose on
// AddFaultsAtGrid's terms: its index, else 0.
std::size_t FaultAtRateOfAnySymbols(const SearchArea& area,
                                    const Expectation& expected,
                                    std::vector<Hypothesis>& hypotheses,
                                    std::vector<Placement>& placed) {
  const std::size_t rate = RateOfAnySymbols(area, expected, hypotheses);
  if (rate == 0) return 0;
  AddFaultsAtGrid(area, expected, rate, hypotheses, placed);
  const std::size_t chosen = Choose(area, expected, hypotheses, placed, rate);
  return chosen == rate ? 0 : chosen;
}

// The highest of the placements' excesses in their standard deviations.
double BestSigma(const std::vector<Placement>& placed) {
  double best = 0;
  for (const Placement& p : placed) best = std::max(best, p.excess / p.sigma);
  return best;
}

// A beacon that is not locked drifts: where nothing was found, or only
// another spacing or rate (a drift's tones fit a wider or narrower
// spacing best), the expected symbols are searched drifting; where every
// message decoded steady, none drifts far, and nothing is searched.
std::optional<Diagnosis> DriftingInstead(const SearchArea& area,
                                         const Expectation& expected,
                                         const Hypothesis& chosen,
                                         const Placement& placed_chosen,
                                         const Placement& none,
                                         double best_sigma) {
  if (IsSymbolFault(chosen) || !expected.search_drift) return std::nullopt;
  const bool stands = Stands(none, best_sigma);
  const double to_beat =
      stands ? placed_chosen.top + kGridMarginSigma * none.sigma : 0;
  return SearchDrift(area.map, expected, area.low_bin, area.high_bin,
                     area.near_first, area.near_last, to_beat);
}

// Whether the expected message is present, and where: its pattern's
// excess in deviations (near the start when only there it stands out
// enough, for no fault), with its data bits agreeing.
Diagnosis JudgePresence(const SearchArea& area, const Expectation& expected,
                        const Hypothesis& h, bool no_fault,
                        const Placement& none, double best_sigma,
                        Placement& p) {
  Diagnosis report;
  report.sigma = none.excess / none.sigma;
  const double near_sigma = none.near_excess / none.sigma;
  if (no_fault && report.sigma < kPresentSigma &&
      near_sigma >= kPresentNearSigma) {
    p.frame = p.near_frame;
    p.bin = p.near_bin;
    report.sigma = near_sigma;
  }
  report.data_agreement = DataAgreement(area.map, expected, h, p.frame, p.bin);
  report.present = Stands(none, best_sigma) &&
                   report.data_agreement >= kDataAgreement;
  return report;
}

// The grid hypothesis h puts at placement p: its start, its symbol
// length and its tones from tone 0's bin.
SymbolGrid PlacedGrid(const PowerMap& map, const SymbolGrid& grid,
                      const Hypothesis& h, const Placement& p) {
  SymbolGrid found;
  found.start_s = map.StartOf(p.frame);
  found.symbol_s = grid.symbol_s * h.rate_factor;
  const double tone0 = map.FrequencyOf(p.bin);
  for (int j = 0; j < 4; ++j) {
    found.tones_hz[j] =
        tone0 + (grid.tones_hz[j] - grid.tones_hz[0]) * h.spacing_factor;
  }
  return found;
}

// The transmission measured where it was found, refined only where it
// stands out of the noise enough; there a tone left silent is a fault
// of the symbols too, and the symbols are measured as it sends them.
void MeasureFound(std::span<const float> samples, double sample_rate,
                  const Expectation& expected, const Hypothesis& h,
                  const SymbolGrid& found, double best_sigma,
                  Diagnosis& report) {
  report.symbol_fault = h.symbol_fault;
  std::vector<int> sent = h.symbols;
  // Below this the refinement would fit the noise around the signal.
  const bool refine =
      report.sigma >= kRefineSigma || best_sigma >= kRefineSigma;
  report.measurement =
      MeasureTransmission(samples, sample_rate, found, sent, refine);
  if (refine && !IsSymbolFault(h)) {
    const int silent =
        SilentTone(samples, sample_rate, report.measurement, sent);
    if (silent != kNoTone) {
      report.symbol_fault = {Fault::kToneMissing, silent, kNoTone};
      sent = ApplySymbolFault(expected.symbols, report.symbol_fault);
      report.measurement =
          MeasureTransmission(samples, sample_rate, found, sent, refine);
    }
  }
}

// The symbols received unlike the expected ones, of those the recording
// holds: only those are received at all.
void CountSymbolErrors(double recorded_s, const Expectation& expected,
                       Diagnosis& report) {
  const Measurement& m = report.measurement;
  report.symbols_held = 0;
  for (std::size_t k = 0; k < expected.symbols.size(); ++k) {
    const double at = m.grid.start_s + (k + 0.5) * m.grid.symbol_s;
    if (at < 0 || at > recorded_s) continue;
    ++report.symbols_held;
    if (m.received[k] != expected.symbols[k]) ++report.symbol_errors;
  }
}

// The standard deviation of the spacing measured, in Hz. Each tone's
// frequency is the peak of its symbols' power, whose spread is about
// that of one tone of the symbols' SNR rho (per symbol, in 1/T Hz)
// lasting their n symbols: var f = 3 / (2 pi^2 rho n T^2). The spacing
// is the least-squares slope over the tones j, of variance
// sum (j - mean j)^2 var f_j / (sum (j - mean j)^2)^2.
double SpacingDeviation(const Measurement& m, std::span<const int> symbols) {
  const double t = m.grid.symbol_s;
  const double rho = std::pow(10, m.snr_db / 10) * SnrBandwidthHz * t;
  std::array<int, 4> n{};
  for (const int s : symbols) {
    if (s != kNoTone) ++n[s];
  }
  double mean = 0;
  int sent = 0;
  for (int j = 0; j < 4; ++j) {
    if (n[j] > 0) {
      mean += j;
      ++sent;
    }
  }
  if (sent < 2 || rho <= 0) return 0;
  mean /= sent;
  double spread = 0, variance = 0;
  for (int j = 0; j < 4; ++j) {
    if (n[j] == 0) continue;
    const double w = (j - mean) * (j - mean);
    spread += w;
    variance +=
        w * 3 / (2 * std::numbers::pi * std::numbers::pi * rho * n[j] * t * t);
  }
  return std::sqrt(variance) / spread;
}

// Each fault found, as a beacon may have more than one: the symbols'
// fault, then the spacing, the rate and the start measured against the
// expected grid. A spacing is wrong where it is more than 1 % off and
// more than kSpacingDeviations of its measurement's deviations: JT4A's
// 1 % is a hundredth of its symbol rate, by about which its tones'
// frequencies scatter at -15 dB.
void NameFaults(const Expectation& expected, std::span<const int> sent,
                Diagnosis& report) {
  const SymbolGrid& grid = expected.grid;
  const Measurement& m = report.measurement;
  const double late = m.grid.start_s - grid.start_s;
  if (report.symbol_fault.fault != Fault::kNone) {
    report.faults.push_back(report.symbol_fault.fault);
  }
  const double spacing = (grid.tones_hz[3] - grid.tones_hz[0]) / 3;
  const double off = std::abs(m.spacing_hz - spacing);
  if (m.spacing_hz != 0 && off > kGridTolerance * spacing &&
      off > kSpacingDeviations * SpacingDeviation(m, sent)) {
    report.faults.push_back(Fault::kSpacingWrong);
  }
  if (m.symbol_rate_baud != 0 &&
      std::abs(m.symbol_rate_baud * grid.symbol_s - 1) > kGridTolerance) {
    report.faults.push_back(Fault::kRateWrong);
  }
  if (expected.judge_start && late < -kStartTolerance_s) {
    report.faults.push_back(Fault::kEarly);
  } else if (expected.judge_start && late > kStartTolerance_s) {
    report.faults.push_back(Fault::kLate);
  }
  report.fault = report.faults.empty() ? Fault::kNone : report.faults.front();
}

Diagnosis Diagnose(std::span<const float> samples, double sample_rate,
                   const Expectation& expected) {
  const SearchArea area = MapSearchArea(samples, sample_rate, expected);
  std::vector<Hypothesis> hypotheses = Hypotheses(expected.symbols);
  std::vector<Placement> placed = PlaceEach(area, expected, hypotheses);
  const std::size_t grid = BestGrid(hypotheses, placed);
  // Where nothing stands, a rate that only any symbols show.
  AddFaultsAtGrid(area, expected, grid, hypotheses, placed);
  std::size_t chosen = Choose(area, expected, hypotheses, placed, grid);
  if (chosen == 0 && grid == 0 &&
      DataAgreement(area.map, expected, hypotheses[0], placed[0].frame,
                    placed[0].bin) < kDataAgreement) {
    chosen = FaultAtRateOfAnySymbols(area, expected, hypotheses, placed);
  }
  const Hypothesis& h = hypotheses[chosen];
  const Placement& none = placed[0];
  const double best_sigma = BestSigma(placed);
  if (std::optional<Diagnosis> drifting = DriftingInstead(
          area, expected, h, placed[chosen], none, best_sigma)) {
    return *drifting;
  }
  Placement p = placed[chosen];
  Diagnosis report =
      JudgePresence(area, expected, h, chosen == 0, none, best_sigma, p);
  MeasureFound(samples, sample_rate, expected, h,
               PlacedGrid(area.map, expected.grid, h, p), best_sigma, report);
  if (!report.present) {
    const SteadyTone steady = FindSteadyTone(samples, sample_rate, expected,
                                             area.lowest_hz, area.highest_hz);
    if (steady.tone != kNoTone) return StuckDiagnosis(expected, steady);
  }
  CountSymbolErrors(samples.size() / sample_rate, expected, report);
  if (report.present) {
    NameFaults(expected,
               ApplySymbolFault(expected.symbols, report.symbol_fault), report);
  }
  return report;
}

}  // namespace
}  // namespace beaconbench
