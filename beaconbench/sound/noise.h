// SPDX-License-Identifier: GPL-3.0-or-later
// White Gaussian noise at a signal-to-noise ratio, and the 16-bit samples
// of a sound without clipping.
#ifndef BEACONBENCH_SOUND_NOISE_H_
#define BEACONBENCH_SOUND_NOISE_H_

#include <cstdint>
#include <vector>

namespace beaconbench {

// The standard deviation of white noise at SampleRate that puts a sine of
// amplitude 1 (power 1/2) at snr_db in SnrBandwidthHz: the noise's power
// spreads evenly over the SampleRate / 2 of the sound.
double NoiseSigma(double snr_db);

// Adds white Gaussian noise of NoiseSigma(snr_db) to every sample. The
// same seed gives the same noise on every system: a 64-bit Mersenne
// Twister, whose output the C++ standard fixes, and Box-Muller's
// transform written here, since std::normal_distribution's is each
// library's own.
void AddNoise(std::vector<double>& samples, double snr_db, std::uint64_t seed);

// Samples of amplitude 1 at -1 dBFS.
inline constexpr double PeakDbfs = -1;

struct Pcm16 {
  std::vector<std::int16_t> samples;
  // How far the whole sound was turned down so that no sample clips: 0
  // when its peak fits at PeakDbfs, as a sound without noise always does.
  double level_drop_db = 0;
};

// Rounds the samples to 16 bits with amplitude 1 at PeakDbfs, turning the
// whole sound down when a larger peak would pass that.
Pcm16 ToPcm16(const std::vector<double>& samples);

}  // namespace beaconbench

#endif  // BEACONBENCH_SOUND_NOISE_H_
