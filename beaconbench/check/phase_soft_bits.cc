// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/check/phase_soft_bits.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>

#include "beaconbench/dsp/multi_symbol.h"
#include "beaconbench/dsp/peak.h"

namespace beaconbench {
namespace {

// The coherence (TurnCoherence) of products two symbols apart below which
// the phase is not taken to hold: those of a beacon whose tones start at
// random phases rarely reach it, those of a phase-continuous one at the
// decoding threshold nearly always. Two apart, for the window relies on
// the phase over several symbols.
constexpr double kMinCoherence = 1.6;

// The symbols either side over which the carrier's phase is taken to hold.
constexpr int kPhaseHalfWindow = 2;

// How the sent tone's phase moves besides PhaseGain: per_symbol[k] from
// symbol k to the next (an error in tone 0's frequency, which a drift
// changes), per_tone with the tone (an error in the start). coherence
// says how far the phase holds from symbol to symbol (TurnCoherence).
struct PhaseTurn {
  std::vector<double> per_symbol;
  double per_tone = 0;
  double coherence = 0;
  // How well the products add at per_tone (the sum of the stretches'
  // |sums|), which the turn per minute is chosen by.
  double size = 0;
  // Over several minutes at one place, how much more minute m's turns
  // are than per_symbol's: per_minute times m less the middle minute's
  // number (a drift from one minute to the next moves each minute's
  // frequency error).
  double per_minute = 0;
};

// The symbols either side whose products PhaseTurn's per_symbol[k] is
// the mean of: enough to hold its noise down, few enough to follow a
// drift the drift search leaves (up to a quarter of a bin over the
// transmission).
constexpr int kTurnHalfWindow = 24;

// The products of neighbouring symbols' sums, each pair of tones weighted
// by how likely the symbol-by-symbol soft bits make it: for the tones a
// and b sent, r_k+1[b] conj(r_k[a] g[a]) is rho e^(i (per_symbol[k] +
// per_tone (b - a))) on average; products[k][b - a + 3] sums them.
using TurnProducts = std::vector<std::array<std::complex<double>, 7>>;
TurnProducts MeasureTurnProducts(const ModeShape& shape,
                                 const std::vector<ToneSums>& sums,
                                 const std::vector<float>& soft, int lag) {
  const auto chance = [&](int k, int bit) {
    const double p = 1 / (1 + std::exp(-double{soft[k]}));
    return bit ? p : 1 - p;
  };
  // The gain expected across the symbols between.
  const auto gain_between = [&](int k) {
    std::complex<double> gain = 1;
    for (int m = k + 1; m < k + lag; ++m) {
      gain *=
          chance(m, 0) * std::complex<double>(PhaseGain(shape, shape.sync[m])) +
          chance(m, 1) *
              std::complex<double>(PhaseGain(shape, shape.sync[m] + 2));
    }
    return gain;
  };
  TurnProducts products(shape.symbol_count);
  for (int k = 0; k + lag < shape.symbol_count; ++k) {
    const std::complex<double> between = gain_between(k);
    for (int x = 0; x < 2; ++x) {
      for (int y = 0; y < 2; ++y) {
        const int a = shape.sync[k] + 2 * x, b = shape.sync[k + lag] + 2 * y;
        products[k][b - a + 3] +=
            chance(k, x) * chance(k + lag, y) *
            std::complex<double>(sums[k + lag][b]) *
            std::conj(std::complex<double>(sums[k][a] * PhaseGain(shape, a)) *
                      between);
      }
    }
  }
  return products;
}

// Symbol k's product with the turn per tone taken out.
std::complex<double> Turned(const TurnProducts& products, int k,
                            double per_tone) {
  std::complex<double> total = 0;
  for (int d = -3; d <= 3; ++d) {
    total += products[k][d + 3] * std::polar(1.0, -per_tone * d);
  }
  return total;
}

// How far the products of stretches of 2 kTurnHalfWindow + 1 symbols add
// up, over how far they would at random phases: the sum of the
// stretches' |sum of products| over the sum of the roots of their summed
// |products|^2. At random phases (a beacon whose tones do not keep it)
// about sqrt(pi) / 2, a Rayleigh variable's mean over its root mean
// square; where the phase holds, more by about the root of a stretch's
// length times the products' share of signal.
double TurnCoherence(const TurnProducts& products, double per_tone) {
  const int n = static_cast<int>(products.size());
  const int length = 2 * kTurnHalfWindow + 1;
  double added = 0, random = 0;
  for (int first = 0; first + length <= n; first += length) {
    std::complex<double> sum = 0;
    double squares = 0;
    for (int k = first; k < first + length; ++k) {
      const std::complex<double> p = Turned(products, k, per_tone);
      sum += p;
      squares += std::norm(p);
    }
    added += std::abs(sum);
    random += std::sqrt(squares);
  }
  return random > 0 ? added / random : 0;
}

// The turn per tone that makes the products add best (searched over a
// grid), and each symbol's turn as the phase of the products within
// kTurnHalfWindow of it. The products one and two symbols apart
// (MeasureTurnProducts) are given: of one transmission, or summed over
// several at one place.
PhaseTurn EstimatePhaseTurn(const ModeShape& shape,
                            const TurnProducts& products,
                            const TurnProducts& two_apart) {
  const int n = shape.symbol_count;
  TurnProducts near(n);
  for (int k = 0; k < n; ++k) {
    for (int m = std::max(0, k - kTurnHalfWindow);
         m <= std::min(n - 1, k + kTurnHalfWindow); ++m) {
      for (int d = 0; d < 7; ++d) near[k][d] += products[m][d];
    }
  }
  PhaseTurn best;
  double best_size = -1;
  constexpr int kSteps = 64;
  for (int i = 0; i < kSteps; ++i) {
    const double per_tone = 2 * std::numbers::pi * (i - kSteps / 2) / kSteps;
    double size = 0;
    for (int k = 0; k < n; k += kTurnHalfWindow) {
      size += std::abs(Turned(near, k, per_tone));
    }
    if (size > best_size) {
      best_size = size;
      best.per_tone = per_tone;
    }
  }
  best.size = best_size;
  for (int k = 0; k < n; ++k) {
    best.per_symbol.push_back(std::arg(Turned(near, k, best.per_tone)));
  }
  best.coherence = TurnCoherence(two_apart, best.per_tone);
  return best;
}

// The log-likelihood ratios of the window over the sums with the turn
// taken out.
std::vector<float> TurnedLlrs(const ModeShape& shape,
                              const std::vector<ToneSums>& sums,
                              const PhaseTurn& turn, double more_per_symbol,
                              double rho) {
  std::vector<BinarySymbol> symbols(shape.symbol_count);
  for (int k = 0; k < shape.symbol_count; ++k) {
    for (int bit = 0; bit < 2; ++bit) {
      const int tone = shape.sync[k] + 2 * bit;
      symbols[k].sums[bit] = sums[k][tone] * std::complex<float>(std::polar(
                                                 1.0, -turn.per_tone * tone));
      symbols[k].turns[bit] = PhaseGain(shape, tone) *
                              std::complex<float>(std::polar(
                                  1.0, turn.per_symbol[k] + more_per_symbol));
    }
  }
  std::vector<float> soft = MultiSymbolLlrs(symbols, rho, kPhaseHalfWindow);
  for (float& llr : soft) llr = std::clamp(llr, -30.0f, 30.0f);
  return soft;
}

// How far the sent tones' sums add up, over the root of their summed
// |sum|^2, below which MeasurePhaseOffsets measures nothing: at random
// phases about 1 (a little more at the best of the turns tried), for a
// transmission that keeps its phase at the decoding threshold about the
// root of the symbol count times the signal's share of a sum.
constexpr double kMinPhaseCoherence = 6;

// The sent tones' sums with the gains before each taken out, and the
// tone of each.
struct SentSums {
  std::vector<std::complex<double>> z;
  std::vector<int> tone;
};

SentSums SentSumsOf(const ModeShape& shape, const std::vector<ToneSums>& sums,
                    const std::vector<std::uint8_t>& symbols) {
  SentSums sent;
  std::complex<double> gains = 1;
  for (int k = 0; k < shape.symbol_count; ++k) {
    const int tone = symbols[k] & 3;
    sent.z.push_back(std::complex<double>(sums[k][tone]) * std::conj(gains));
    sent.tone.push_back(tone);
    gains *= std::complex<double>(PhaseGain(shape, tone));
  }
  return sent;
}

// |sum of z_k e^(-i (per_symbol k + per_tone j_k))|.
double TurnedSize(const SentSums& sent, double per_symbol, double per_tone) {
  std::complex<double> total = 0;
  for (std::size_t k = 0; k < sent.z.size(); ++k) {
    total += sent.z[k] * std::polar(1.0, -(per_symbol * static_cast<double>(k) +
                                          per_tone * sent.tone[k]));
  }
  return std::abs(total);
}

// The turn per symbol, within a quarter turn of none, where the sums
// turned back by it and per_tone add up best: over a grid of steps that
// turn the last symbol by a quarter of a turn, then by golden section.
double BestTurnPerSymbol(const SentSums& sent, double per_tone) {
  const int n = static_cast<int>(sent.z.size());
  const double step = std::numbers::pi / (2 * n);
  const int steps = n / 2;
  std::vector<std::complex<double>> w(n);
  for (int k = 0; k < n; ++k) {
    w[k] = sent.z[k] * std::polar(1.0, -per_tone * sent.tone[k]);
  }
  double best = 0, best_size = -1;
  for (int i = -steps; i <= steps; ++i) {
    // The phasor e^(-i e k) by rotation, k from 0.
    const std::complex<double> turn = std::polar(1.0, -i * step);
    std::complex<double> phasor = 1, total = 0;
    for (int k = 0; k < n; ++k, phasor *= turn) total += w[k] * phasor;
    if (std::abs(total) > best_size) {
      best_size = std::abs(total);
      best = i * step;
    }
  }
  return Maximize(best - step, best + step, [&](double e) {
    return TurnedSize(sent, e, per_tone);
  });
}

// Adds the products turned back by `turn`.
void AddProducts(const TurnProducts& more, double turn, TurnProducts& into) {
  const std::complex<double> back = std::polar(1.0, -turn);
  for (std::size_t k = 0; k < into.size(); ++k) {
    for (int d = 0; d < 7; ++d) into[k][d] += more[k][d] * back;
  }
}

// Each minute's products, one and two symbols apart.
struct MinuteProducts {
  TurnProducts one_apart, two_apart;
};

// The turn of the minutes' products summed, each minute's turned back by
// per_minute times its distance from the middle minute.
PhaseTurn SummedTurn(const ModeShape& shape,
                     const std::vector<MinuteProducts>& minutes,
                     double per_minute) {
  TurnProducts one(shape.symbol_count), two(shape.symbol_count);
  const double middle = (static_cast<double>(minutes.size()) - 1) / 2;
  for (std::size_t m = 0; m < minutes.size(); ++m) {
    const double more = per_minute * (static_cast<double>(m) - middle);
    AddProducts(minutes[m].one_apart, more, one);
    AddProducts(minutes[m].two_apart, 2 * more, two);
  }
  PhaseTurn turn = EstimatePhaseTurn(shape, one, two);
  turn.per_minute = per_minute;
  return turn;
}

// The turn per minute searched over a grid, the one whose products add
// best kept; none for one minute.
PhaseTurn MinutesTurn(const ModeShape& shape,
                      const std::vector<MinuteProducts>& minutes) {
  PhaseTurn best = SummedTurn(shape, minutes, 0);
  if (minutes.size() < 2) return best;
  constexpr int kSteps = 64;
  for (int i = 1; i < kSteps; ++i) {
    PhaseTurn turn = SummedTurn(
        shape, minutes, 2 * std::numbers::pi * (i - kSteps / 2) / kSteps);
    if (turn.size > best.size) best = std::move(turn);
  }
  return best;
}

}  // namespace

std::complex<float> PhaseGain(const ModeShape& shape, int tone) {
  return std::complex<float>(
      std::polar(1.0, 2 * std::numbers::pi * tone * shape.tone_spacing_hz *
                          shape.symbol_seconds));
}

std::vector<float> PhaseSoftBits(const ModeShape& shape,
                                 const std::vector<ToneSums>& sums,
                                 double least_signal) {
  return SummedPhaseSoftBits(shape, std::span(&sums, 1), least_signal);
}

std::vector<float> SummedPhaseSoftBits(
    const ModeShape& shape, std::span<const std::vector<ToneSums>> minutes,
    double least_signal) {
  std::vector<double> rho;
  std::vector<std::vector<float>> alone;
  std::vector<MinuteProducts> products;
  for (const std::vector<ToneSums>& sums : minutes) {
    const std::vector<TonePowers> powers = PowersOfSums(sums);
    rho.push_back(PairSignal(shape, powers, least_signal));
    alone.push_back(SoftBits(shape, powers, least_signal));
    products.push_back({MeasureTurnProducts(shape, sums, alone.back(), 1),
                        MeasureTurnProducts(shape, sums, alone.back(), 2)});
  }
  const PhaseTurn turn = MinutesTurn(shape, products);
  const double middle = (static_cast<double>(minutes.size()) - 1) / 2;
  std::vector<float> soft(shape.symbol_count, 0.0f);
  for (std::size_t m = 0; m < minutes.size(); ++m) {
    const std::vector<float> its =
        turn.coherence < kMinCoherence
            ? alone[m]
            : TurnedLlrs(shape, minutes[m], turn,
                         turn.per_minute * (static_cast<double>(m) - middle),
                         rho[m]);
    for (int k = 0; k < shape.symbol_count; ++k) soft[k] += its[k];
  }
  return soft;
}

PhaseOffsets MeasurePhaseOffsets(const ModeShape& shape,
                                 const std::vector<ToneSums>& sums,
                                 const std::vector<std::uint8_t>& symbols) {
  const SentSums sent = SentSumsOf(shape, sums, symbols);
  const bool timed = shape.tone_spacing_hz * shape.symbol_seconds <= 2.01;
  // The turn per tone over a grid, each with its best turn per symbol,
  // then finely by golden section around the best.
  constexpr int kSteps = 16;
  const double step = 2 * std::numbers::pi / kSteps;
  const auto size = [&](double per_tone) {
    return TurnedSize(sent, BestTurnPerSymbol(sent, per_tone), per_tone);
  };
  double per_tone = 0, best_size = -1;
  for (int i = -kSteps / 2; i < kSteps / 2; ++i) {
    const double tried = size(i * step);
    if (tried > best_size) {
      best_size = tried;
      per_tone = i * step;
    }
  }
  per_tone = Maximize(per_tone - step, per_tone + step, size, 8);
  const double per_symbol = BestTurnPerSymbol(sent, per_tone);
  double squares = 0;
  for (const std::complex<double>& z : sent.z) squares += std::norm(z);
  if (TurnedSize(sent, per_symbol, per_tone) <
      kMinPhaseCoherence * std::sqrt(squares)) {
    return {};
  }
  return {timed ? -per_tone / (2 * std::numbers::pi * shape.tone_spacing_hz)
                : 0,
          per_symbol / (2 * std::numbers::pi * shape.symbol_seconds)};
}

}  // namespace beaconbench
