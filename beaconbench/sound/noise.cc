// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/sound/noise.h"

#include <cmath>
#include <numbers>
#include <random>

#include "beaconbench/dsp/snr.h"
#include "beaconbench/sound/synthesis.h"

namespace beaconbench {

// Works out the level of white noise for a ratio in decibels, adds it to a sound and rounds a
// sound to 16 bits. AddNoise takes its deviation from NoiseSigma and changes the samples in place.
// ToPcm16 sets its gain from the peak it finds, so noise has to be added before it runs.
double NoiseSigma(double snr_db) {
  const double signal_power = 0.5;
  const double power_in_band = signal_power / std::pow(10.0, snr_db / 10);
  return std::sqrt(power_in_band * (SampleRate / 2.0) / SnrBandwidthHz);
}

void AddNoise(std::vector<double>& samples, double snr_db, std::uint64_t seed) {
  const double sigma = NoiseSigma(snr_db);
  std::mt19937_64 generator(seed);
  // Uniform in (0, 1]: 53 random bits, so the logarithm never sees 0.
  const auto uniform = [&generator] {
    return (static_cast<double>(generator() >> 11) + 1) * 0x1p-53;
  };
  // Two uniform draws give two independent normal values, one by cosine and one by sine. With an
  // odd number of samples the last sine is dropped.
  for (std::size_t n = 0; n < samples.size(); n += 2) {
    const double radius = sigma * std::sqrt(-2 * std::log(uniform()));
    const double angle = 2 * std::numbers::pi * uniform();
    samples[n] += radius * std::cos(angle);
    if (n + 1 < samples.size()) samples[n + 1] += radius * std::sin(angle);
  }
}

Pcm16 ToPcm16(const std::vector<double>& samples) {
  const double ceiling = 32767 * std::pow(10.0, PeakDbfs / 20);
  // Starting at 1 keeps a quiet sound from being turned up and level_drop_db from going negative.
  // A peak of 2 halves the gain and reports about 6.02 dB.
  double peak = 1;
  for (const double x : samples) peak = std::max(peak, std::fabs(x));
  Pcm16 pcm;
  pcm.level_drop_db = 20 * std::log10(peak);
  const double gain = ceiling / peak;
  pcm.samples.reserve(samples.size());
  for (const double x : samples) {
    pcm.samples.push_back(static_cast<std::int16_t>(std::lround(x * gain)));
  }
  return pcm;
}

}  // namespace beaconbench
