// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/check/demodulate.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

#include "beaconbench/dsp/noise_floor.h"
#include "beaconbench/dsp/peak.h"
#include "beaconbench/dsp/snr.h"
#include "beaconbench/dsp/tone_power.h"

namespace beaconbench {
namespace {

// The power of the bank's frequency f over the symbol from sample start,
// per sample of the symbol: in units of a sample's mean square, as the
// noise per bin is. Samples outside the recording are silence.
double SymbolPower(const ToneBank& bank, const Recording& recording, long start,
                   int f) {
  return bank.Power(recording.samples, start, f) / bank.length();
}

// The peak of the power through (-step, low), (0, mid), (step, high):
// the parabola's vertex within one step, or a whole step towards the
// higher end where the three do not bend down.
double PeakOffset(double low, double mid, double high, double step) {
  const double towards_higher = high > low ? 1 : (low > high ? -1 : 0);
  return step * ParabolicPeak(low, mid, high, 1).value_or(towards_higher);
}

// The total power of the tones each symbol may have, over the
// recordings: tone_sets[k] has bit j set when symbol k may be tone j.
double TonesPower(std::span<const Recording> recordings, const ModeShape& shape,
                  const SymbolGrid& at,
                  const std::vector<std::uint8_t>& tone_sets) {
  const ToneBank bank(at.tones_hz, SampleRate, SymbolLength(shape));
  double total = 0;
  for (const Recording& recording : recordings) {
    for (int k = 0; k < shape.symbol_count; ++k) {
      const long start = SymbolStart(shape, at.start_s, k);
      for (int j = 0; j < 4; ++j) {
        if (tone_sets[k] >> j & 1)
          total += SymbolPower(bank, recording, start, j);
      }
    }
  }
  return total;
}

// Parabolas through three trials, in frequency and then in time, with
// steps halved after the first round.
SymbolGrid AlignToTones(std::span<const Recording> recordings,
                        const ModeShape& shape, const SymbolGrid& from,
                        const std::vector<std::uint8_t>& tone_sets) {
  double start = from.start_s, tone0 = from.tones_hz[0];
  double frequency_step = 0.25 / shape.symbol_seconds;
  double time_step = shape.symbol_seconds / 8;
  const auto power = [&](double trial_start, double trial_tone0) {
    return TonesPower(recordings, shape,
                      ShapeGrid(shape, trial_start, trial_tone0), tone_sets);
  };
  for (int round = 0; round < 2; ++round) {
    tone0 +=
        PeakOffset(power(start, tone0 - frequency_step), power(start, tone0),
                   power(start, tone0 + frequency_step), frequency_step);
    start += PeakOffset(power(start - time_step, tone0), power(start, tone0),
                        power(start + time_step, tone0), time_step);
    frequency_step /= 2;
    time_step /= 2;
  }
  return ShapeGrid(shape, start, tone0);
}

}  // namespace

double PairSignal(const ModeShape& shape,
                  const std::vector<TonePowers>& powers, double least_signal) {
  double pair_sum = 0;
  for (int k = 0; k < shape.symbol_count; ++k) {
    const int sync = shape.sync[k];
    pair_sum += powers[k][sync] + powers[k][2 + sync];
  }
  return std::max(pair_sum / shape.symbol_count - 2, least_signal);
}

int SymbolLength(const ModeShape& shape) {
  return static_cast<int>(std::lround(shape.symbol_seconds * SampleRate));
}

long SymbolStart(const ModeShape& shape, double start_seconds, int symbol) {
  return std::lround((start_seconds + symbol * shape.symbol_seconds) *
                     SampleRate);
}

std::vector<ToneSums> MeasureToneSums(const Recording& recording,
                                      const ModeShape& shape,
                                      double start_seconds, double tone0_hz,
                                      double noise_per_bin) {
  const SymbolGrid grid = ShapeGrid(shape, start_seconds, tone0_hz);
  const ToneBank bank(grid.tones_hz, SampleRate, SymbolLength(shape));
  const double scale = 1 / std::sqrt(noise_per_bin * bank.length());
  std::vector<ToneSums> sums(shape.symbol_count);
  for (int k = 0; k < shape.symbol_count; ++k) {
    const long start = SymbolStart(shape, start_seconds, k);
    // The symbol's start as the sample grid rounds it, from its own.
    const double rounded = static_cast<double>(start) / SampleRate -
                           (start_seconds + k * shape.symbol_seconds);
    for (int j = 0; j < 4; ++j) {
      const double turned =
          -2 * std::numbers::pi *
          (grid.tones_hz[j] * rounded + tone0_hz * k * shape.symbol_seconds);
      sums[k][j] = std::complex<float>(bank.Sum(recording.samples, start, j) *
                                       std::polar(scale, turned));
    }
  }
  return sums;
}

std::vector<TonePowers> PowersOfSums(const std::vector<ToneSums>& sums) {
  std::vector<TonePowers> powers(sums.size());
  for (std::size_t k = 0; k < sums.size(); ++k) {
    for (int j = 0; j < 4; ++j) powers[k][j] = std::norm(sums[k][j]);
  }
  return powers;
}

std::vector<TonePowers> MeasureTonePowers(const Recording& recording,
                                          const ModeShape& shape,
                                          double start_seconds, double tone0_hz,
                                          double noise_per_bin) {
  return PowersOfSums(MeasureToneSums(recording, shape, start_seconds, tone0_hz,
                                      noise_per_bin));
}

double MeasureNoisePerBin(const Recording& recording, const ModeShape& shape,
                          double start_seconds, double tone0_hz) {
  // Whole bins of the symbol's length from 3 to 6 away from the outer
  // tones, which no tone of the transmission leaks into much.
  const double bin_hz = 1.0 / shape.symbol_seconds;
  std::vector<double> frequencies;
  for (int m = kFirstNoiseBin; m <= kLastNoiseBin; ++m) {
    const double below = tone0_hz - m * bin_hz;
    const double above = tone0_hz + 3 * shape.tone_spacing_hz + m * bin_hz;
    if (below > 50) frequencies.push_back(below);
    if (above < SampleRate / 2 - 50) frequencies.push_back(above);
  }
  const ToneBank bank(frequencies, SampleRate, SymbolLength(shape));
  std::vector<double> powers;
  powers.reserve(frequencies.size() * shape.symbol_count);
  for (int k = 0; k < shape.symbol_count; ++k) {
    const long start = SymbolStart(shape, start_seconds, k);
    if (start < 0 || start + SymbolLength(shape) >
                         static_cast<long>(recording.samples.size()))
      continue;
    for (int f = 0; f < bank.size(); ++f) {
      powers.push_back(SymbolPower(bank, recording, start, f));
    }
  }
  if (powers.empty()) return 1;
  return std::max(NoiseFloor(std::move(powers)), 1e-20);
}

std::vector<float> SoftBits(const ModeShape& shape,
                            const std::vector<TonePowers>& powers,
                            double least_signal) {
  // A tone of power rho (per unit noise) in noise gives a power p whose
  // density is e^-(p + rho) I0(2 sqrt(rho p)), noise alone e^-p; the two
  // tones of the pair hold one of each, so the ratio of likelihoods is a
  // ratio of Bessel functions.
  const double rho = PairSignal(shape, powers, least_signal);
  std::vector<float> soft(shape.symbol_count);
  for (int k = 0; k < shape.symbol_count; ++k) {
    const int sync = shape.sync[k];
    const double one = LogBesselI0(2 * std::sqrt(rho * powers[k][2 + sync]));
    const double zero = LogBesselI0(2 * std::sqrt(rho * powers[k][sync]));
    soft[k] = static_cast<float>(std::clamp(one - zero, -30.0, 30.0));
  }
  return soft;
}

std::vector<std::uint8_t> HardSymbols(const std::vector<TonePowers>& powers) {
  std::vector<std::uint8_t> symbols(powers.size());
  for (std::size_t k = 0; k < powers.size(); ++k) {
    symbols[k] = static_cast<std::uint8_t>(
        std::max_element(powers[k].begin(), powers[k].end()) -
        powers[k].begin());
  }
  return symbols;
}

bool HeldSymbol(const TonePowers& powers) {
  return powers[0] + powers[1] + powers[2] + powers[3] > 0;
}

double SnrOfSymbols(const ModeShape& shape,
                    const std::vector<TonePowers>& powers,
                    const std::vector<std::uint8_t>& symbols) {
  double sent = 0;
  int held = 0;
  for (int k = 0; k < shape.symbol_count; ++k) {
    if (!HeldSymbol(powers[k])) continue;
    sent += powers[k][symbols[k] & 3];
    ++held;
  }
  return SnrIn2500Hz(held > 0 ? sent / held : 0, shape.symbol_seconds);
}

SymbolGrid AlignToSymbols(const Recording& recording, const ModeShape& shape,
                          const SymbolGrid& from,
                          const std::vector<std::uint8_t>& symbols) {
  std::vector<std::uint8_t> tone_sets(shape.symbol_count);
  for (int k = 0; k < shape.symbol_count; ++k) {
    tone_sets[k] = static_cast<std::uint8_t>(1 << (symbols[k] & 3));
  }
  return AlignToTones(std::span(&recording, 1), shape, from, tone_sets);
}

SymbolGrid AlignToSync(const Recording& recording, const ModeShape& shape,
                       const SymbolGrid& from) {
  return AlignToSync(std::span(&recording, 1), shape, from);
}

SymbolGrid AlignToSync(std::span<const Recording> recordings,
                       const ModeShape& shape, const SymbolGrid& from) {
  std::vector<std::uint8_t> tone_sets(shape.symbol_count);
  for (int k = 0; k < shape.symbol_count; ++k) {
    tone_sets[k] = static_cast<std::uint8_t>(0b0101 << shape.sync[k]);
  }
  return AlignToTones(recordings, shape, from, tone_sets);
}

}  // namespace beaconbench
