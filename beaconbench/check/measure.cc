// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/check/measure.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "beaconbench/dsp/noise_floor.h"
#include "beaconbench/dsp/peak.h"
#include "beaconbench/dsp/snr.h"
#include "beaconbench/dsp/tone_power.h"

namespace beaconbench {
namespace {

// The samples of a transmission and the symbols it sends in them.
struct SentSymbols {
  std::span<const float> samples;
  double sample_rate;
  std::span<const int> symbols;

  // The frequencies over a symbol of the grid, tabled once for all the
  // symbols (and, while the grid's symbol length stays, every start).
  ToneBank BankOf(const SymbolGrid& grid, std::span<const double> hz) const {
    return ToneBank(hz, sample_rate,
                    static_cast<int>(std::lround(grid.symbol_s * sample_rate)));
  }

  // TonePower of symbol k of the grid at the bank's frequency `f`.
  double Power(const ToneBank& bank, const SymbolGrid& grid, int k,
               int f) const {
    return bank.Power(
        samples, std::lround((grid.start_s + k * grid.symbol_s) * sample_rate),
        f);
  }

  // The power of the symbols k in [first, last) that send `tone`, at the
  // bank's one frequency; or of every symbol at its own tone's, the
  // bank's frequency of that number, when tone is kNoTone.
  double SymbolPower(const ToneBank& bank, const SymbolGrid& grid, int first,
                     int last, int tone = kNoTone) const {
    double sum = 0;
    for (int k = first; k < last; ++k) {
      const int sent = symbols[k];
      if (sent == kNoTone || (tone != kNoTone && sent != tone)) continue;
      sum += Power(bank, grid, k, tone == kNoTone ? sent : 0);
    }
    return sum;
  }

  int Count(int first, int last, int tone) const {
    return static_cast<int>(
        std::count(symbols.begin() + first, symbols.begin() + last, tone));
  }

  // The frequency of `tone` over symbols [first, last), within half the
  // symbol rate of the grid's.
  double ToneFrequency(const SymbolGrid& grid, int first, int last,
                       int tone) const {
    const double hz = grid.tones_hz[tone];
    const double half = 0.5 / grid.symbol_s;
    return Maximize(hz - half, hz + half, [&](double f) {
      return SymbolPower(BankOf(grid, {&f, 1}), grid, first, last, tone);
    });
  }
};

// The start and the symbol length from how far the first and the last
// quarter of the symbols the recording holds lie from the grid (a
// transmission begun before the recording lacks its first). One tone
// alone has no symbol boundaries to find.
void RefineTiming(const SentSymbols& tx, int sent_tones, Measurement& m) {
  SymbolGrid& g = m.grid;
  const int count = static_cast<int>(tx.symbols.size());
  // The symbols before the recording.
  const int cut = std::clamp(
      static_cast<int>(std::ceil(-g.start_s / g.symbol_s)), 0, count);
  const int quarter = (count - cut) / 4;
  if (sent_tones >= 2 && quarter > 0) {
    const ToneBank bank = tx.BankOf(g, g.tones_hz);
    const auto shift_of = [&](int first) {
      return Maximize(-g.symbol_s / 2, g.symbol_s / 2, [&](double d) {
        SymbolGrid moved = g;
        moved.start_s += d;
        return tx.SymbolPower(bank, moved, first, first + quarter);
      });
    };
    const double early = shift_of(cut);
    const double late = shift_of(count - quarter);
    // From one quarter's centre to the other's.
    const double stretch = (late - early) / (count - quarter - cut);
    g.start_s += early - stretch * (cut + quarter / 2.0);
    g.symbol_s += stretch;
    m.symbol_rate_baud = 1 / g.symbol_s;
  }
}

// Where in time the symbols [first, last) that send `tone` lie on
// average, in symbols from the first symbol's start.
double MeanSymbolTime(std::span<const int> symbols, int first, int last,
                      int tone) {
  double sum = 0;
  int n = 0;
  for (int k = first; k < last; ++k) {
    if (symbols[k] != tone) continue;
    sum += k + 0.5;
    ++n;
  }
  return n > 0 ? sum / n : 0;
}

// Each tone in each half of the transmission: a tone's frequency over a
// half is that at its symbols' mean time there, so the two give the
// drift a symbol, (f2 - f1) / (t2 - t1), the same for every tone (one
// oscillator), averaged over the tones held in both halves. Each tone
// is then given at the transmission's middle, t_c: its symbols' mean
// frequency f at their mean time t moved by the drift, f + r (t_c - t).
// Where the drift is left in, a tone whose symbols fall more in one half
// is taken as it was there, and the spacing, the tones' slope, takes up
// what the tones drifted between their mean times.
void MeasureTones(const SentSymbols& tx, Measurement& m) {
  SymbolGrid& g = m.grid;
  const int count = static_cast<int>(tx.symbols.size());
  const int half = count / 2;
  std::array<double, 4> mean_hz{}, mean_time{};
  double rate = 0;  // Hz a symbol
  int drifting = 0;
  for (int j = 0; j < 4; ++j) {
    const int early = tx.Count(0, half, j), late = tx.Count(half, count, j);
    if (early + late == 0) continue;
    const double f1 = early ? tx.ToneFrequency(g, 0, half, j) : 0;
    const double f2 = late ? tx.ToneFrequency(g, half, count, j) : 0;
    const double t1 = MeanSymbolTime(tx.symbols, 0, half, j);
    const double t2 = MeanSymbolTime(tx.symbols, half, count, j);
    mean_hz[j] = (early * f1 + late * f2) / (early + late);
    mean_time[j] = (early * t1 + late * t2) / (early + late);
    if (early >= 3 && late >= 3) {
      rate += (f2 - f1) / (t2 - t1);
      ++drifting;
    }
  }
  if (drifting > 0) rate /= drifting;
  for (int j = 0; j < 4; ++j) {
    if (mean_hz[j] != 0) {
      g.tones_hz[j] = mean_hz[j] + rate * (count / 2.0 - mean_time[j]);
    }
  }
  m.drift_hz = rate * count;
}

// The tones the symbols send, and their spacing: the least-squares slope
// of their frequencies over their numbers (two at least).
void FitSpacing(const SentSymbols& tx, Measurement& m) {
  const SymbolGrid& g = m.grid;
  const int count = static_cast<int>(tx.symbols.size());
  double sum_j = 0, sum_f = 0;
  int sent = 0;
  for (int j = 0; j < 4; ++j) {
    if (tx.Count(0, count, j) == 0) continue;
    m.tones_hz[j] = g.tones_hz[j];
    sum_j += j;
    sum_f += g.tones_hz[j];
    ++sent;
  }
  if (sent >= 2) {
    double num = 0, den = 0;
    for (int j = 0; j < 4; ++j) {
      if (m.tones_hz[j] == 0) continue;
      num += (j - sum_j / sent) * (m.tones_hz[j] - sum_f / sent);
      den += (j - sum_j / sent) * (j - sum_j / sent);
    }
    m.spacing_hz = num / den;
  }
}

// The strongest tone of each symbol on the grid, and the SNR from the
// power on the symbols' tones over the noise on the other three.
void ReadSymbols(const SentSymbols& tx, Measurement& m) {
  const SymbolGrid& g = m.grid;
  const std::span<const int> symbols = tx.symbols;
  const int count = static_cast<int>(symbols.size());
  std::vector<double> off;
  double on = 0;
  int on_count = 0;
  m.received.resize(symbols.size());
  const ToneBank bank = tx.BankOf(g, g.tones_hz);
  for (int k = 0; k < count; ++k) {
    std::array<double, 4> p;
    for (int j = 0; j < 4; ++j) p[j] = tx.Power(bank, g, k, j);
    m.received[k] =
        static_cast<int>(std::max_element(p.begin(), p.end()) - p.begin());
    for (int j = 0; j < 4; ++j) {
      if (j == symbols[k]) {
        on += p[j];
        ++on_count;
      } else {
        off.push_back(p[j]);
      }
    }
  }
  if (on_count > 0 && !off.empty()) {
    const double noise = NoiseFloor(std::move(off));
    m.snr_db =
        SnrIn2500Hz(noise > 0 ? on / on_count / noise : 1e9 + 1, g.symbol_s);
  }
}

}  // namespace

Measurement MeasureTransmission(std::span<const float> samples,
                                double sample_rate, const SymbolGrid& grid,
                                std::span<const int> symbols, bool refine) {
  const SentSymbols tx{samples, sample_rate, symbols};
  const int count = static_cast<int>(symbols.size());
  Measurement m;
  m.grid = grid;
  int sent_tones = 0;
  for (int j = 0; j < 4; ++j) sent_tones += tx.Count(0, count, j) > 0;
  if (refine) {
    RefineTiming(tx, sent_tones, m);
    MeasureTones(tx, m);
  }
  FitSpacing(tx, m);
  ReadSymbols(tx, m);
  return m;
}

}  // namespace beaconbench
