// SPDX-License-Identifier: GPL-3.0-or-later
// The resampler's response: tones in the pass band come through at their
// amplitude, tones in the stop band do not come through.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "beaconbench/beacon/audio.h"
#include "beaconbench/check/recording.h"

namespace beaconbench {
namespace {

// The amplitude of the output at hz, by a DFT over its middle second
// (away from the ends, where the filter runs out of samples).
double AmplitudeAt(const std::vector<float>& samples, double hz) {
  const std::size_t first = samples.size() / 2 - SampleRate / 2;
  double re = 0, im = 0;
  for (std::size_t n = 0; n < SampleRate; ++n) {
    const double phase = 2 * std::numbers::pi * hz * n / SampleRate;
    re += samples[first + n] * std::cos(phase);
    im += samples[first + n] * std::sin(phase);
  }
  return 2 * std::hypot(re, im) / SampleRate;
}

// The largest sample of the output's middle second.
double PeakOf(const std::vector<float>& samples) {
  const std::size_t first = samples.size() / 2 - SampleRate / 2;
  double peak = 0;
  for (std::size_t n = 0; n < SampleRate; ++n) {
    peak = std::max(peak, std::abs(double{samples[first + n]}));
  }
  return peak;
}

std::vector<float> Tone(int rate, double hz, double seconds) {
  std::vector<float> samples(static_cast<std::size_t>(seconds * rate));
  for (std::size_t n = 0; n < samples.size(); ++n) {
    samples[n] =
        static_cast<float>(std::sin(2 * std::numbers::pi * hz * n / rate));
  }
  return samples;
}

class ResampleTest : public testing::TestWithParam<int> {};

TEST_P(ResampleTest, IsFlatTo4000HzAndStopsFrom6000Hz) {
  const int rate = GetParam();
  for (const double hz : {300.0, 1270.0, 2500.0, 4000.0}) {
    const std::vector<float> out =
        Resample(Tone(rate, hz, 3), rate, SampleRate);
    ASSERT_EQ(out.size(), static_cast<std::size_t>(3 * SampleRate)) << rate;
    // Within 0.05 dB of the tone's amplitude of 1.
    EXPECT_NEAR(20 * std::log10(AmplitudeAt(out, hz)), 0, 0.05)
        << rate << " Hz in, " << hz << " Hz";
  }
  // Above the working rate's 6000 Hz (only the faster rates have them):
  // whatever folds back lies 70 dB down or more.
  for (const double hz : {6000.0, 7500.0, 11000.0, 20000.0}) {
    if (hz >= rate / 2.0) continue;
    const std::vector<float> out =
        Resample(Tone(rate, hz, 3), rate, SampleRate);
    EXPECT_LT(20 * std::log10(PeakOf(out)), -70)
        << rate << " Hz in, " << hz << " Hz";
  }
}

INSTANTIATE_TEST_SUITE_P(AcceptedRates, ResampleTest,
                         testing::Values(11025, 44100, 48000));

}  // namespace
}  // namespace beaconbench
