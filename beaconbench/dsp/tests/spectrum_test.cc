// SPDX-License-Identifier: GPL-3.0-or-later
// The power spectrum and the power map on tones of known amplitude and
// frequency, where the DFT's answer is known in closed form.
#include "beaconbench/dsp/spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

#include "beaconbench/dsp/power_map.h"
#include "beaconbench/dsp/tone_power.h"

namespace beaconbench {
namespace {

constexpr double kRate = 12000;

std::vector<float> Tone(double hz, double amplitude, int count) {
  std::vector<float> samples(count);
  for (int n = 0; n < count; ++n) {
    samples[n] = static_cast<float>(
        amplitude * std::cos(2 * std::numbers::pi * hz * n / kRate + 0.3));
  }
  return samples;
}

TEST(PowerSpectrumTest, PutsATonesPowerInItsBin) {
  // A tone of amplitude A on bin 100 of a 1024-point frame: (A L / 2)^2
  // there under the rectangle, nothing in the other bins.
  constexpr int kL = 1024;
  const double hz = 100 * kRate / kL;
  const std::vector<float> tone = Tone(hz, 0.5, 4 * kL);
  std::vector<float> powers(41);
  PowerSpectrum rectangle(kL, kL, SpectrumWindow::kRectangle);
  rectangle.Compute(tone, kL, 80, powers);
  const double full = std::pow(0.5 * kL / 2, 2);
  for (int b = 0; b < 41; ++b) {
    EXPECT_NEAR(powers[b], 80 + b == 100 ? full : 0, 1e-4 * full) << b;
  }
  // Zero-padded to twice the length: the same tone is bin 200 of 2048.
  PowerSpectrum padded(kL, 2 * kL, SpectrumWindow::kRectangle);
  padded.Compute(tone, 0, 200, std::span(powers).first(1));
  EXPECT_NEAR(powers[0], full, 1e-4 * full);
  // The Hann window sums to L / 2: (A L / 4)^2 on the bin, a quarter of
  // that on each neighbour, nothing two bins away.
  PowerSpectrum hann(kL, kL, SpectrumWindow::kHann);
  hann.Compute(tone, 0, 98, std::span(powers).first(5));
  const double centre = std::pow(0.5 * kL / 4, 2);
  const std::vector<double> expected = {0, centre / 4, centre, centre / 4, 0};
  for (int b = 0; b < 5; ++b)
    EXPECT_NEAR(powers[b], expected[b], 1e-4 * centre);
}

TEST(PowerSpectrumTest, HearsSilenceOutsideTheSignal) {
  // Half the frame before the signal: half the samples, (A L / 4)^2 on a
  // bin that holds whole cycles in each half.
  constexpr int kL = 1024;
  const std::vector<float> tone = Tone(100 * kRate / kL, 1, kL);
  std::vector<float> power(1);
  PowerSpectrum spectrum(kL, kL, SpectrumWindow::kRectangle);
  spectrum.Compute(tone, -kL / 2, 100, power);
  EXPECT_NEAR(power[0], std::pow(kL / 4.0, 2), 1e-3 * std::pow(kL / 4.0, 2));
  spectrum.Compute(tone, kL / 2, 100, power);
  EXPECT_NEAR(power[0], std::pow(kL / 4.0, 2), 1e-3 * std::pow(kL / 4.0, 2));
  spectrum.Compute(tone, 5 * kL, 100, power);
  EXPECT_EQ(power[0], 0);
}

TEST(TonePowerTest, MeasuresATonesPowerAtItsExactFrequency) {
  // A tone of amplitude A between any FFT's bins, over L = 3000 samples:
  // (A L / 2)^2 at its frequency (to its image's leakage, under 1 %).
  const double hz = 1234.567;
  const std::vector<float> tone = Tone(hz, 0.5, 12000);
  const double full = std::pow(0.5 * 3000 / 2, 2);
  EXPECT_NEAR(TonePower(tone, kRate, 0.25, 0.25, hz), full, 0.01 * full);
  // 2.5 bins of 1 / 0.25 s away: the sinc's sidelobe, under 5 %.
  EXPECT_LT(TonePower(tone, kRate, 0.25, 0.25, hz + 10), 0.05 * full);
  // Half the stretch before the samples: half the samples count.
  EXPECT_NEAR(TonePower(tone, kRate, -0.125, 0.25, hz), full / 4, 0.01 * full);
  EXPECT_EQ(TonePower(tone, kRate, 2, 0.25, hz), 0);
  // Any length, not only a multiple of four.
  for (const double seconds : {0.1, 0.1 + 1 / kRate, 0.1 + 3 / kRate}) {
    const double length = std::round(seconds * kRate);
    EXPECT_NEAR(TonePower(tone, kRate, 0.3, seconds, hz),
                std::pow(0.5 * length / 2, 2),
                0.02 * std::pow(0.5 * length / 2, 2))
        << seconds;
  }
}

TEST(SteppedTonePowerTest, IsTonePowerOverWholeSteps) {
  // 12000 samples in steps of 24: 500 whole steps, the 7 left over none.
  constexpr int kStep = 24;
  const double hz = 1234.567;
  const std::vector<float> tone = Tone(hz, 0.5, 12007);
  const SteppedTonePower stepped(tone, kRate, hz, kStep);
  EXPECT_EQ(stepped.steps(), 500);
  for (const auto& [from, to] : {std::pair{0L, 500L}, std::pair{125L, 250L},
                                 std::pair{7L, 8L}, std::pair{499L, 500L}}) {
    const double length = (to - from) * kStep;
    const double direct =
        TonePower(tone, kRate, from * kStep / kRate, length / kRate, hz);
    EXPECT_NEAR(stepped.Power(from, to), direct, 1e-9 * direct)
        << from << " " << to;
    // (A L / 2)^2, to the image's leakage (over one step, of about one
    // cycle, the image is as strong as the tone).
    if (to - from < 50) continue;
    EXPECT_NEAR(direct, std::pow(0.5 * length / 2, 2),
                0.02 * std::pow(0.5 * length / 2, 2))
        << from << " " << to;
  }
  // One tone's stretches, apart, hold the same phase: their sums add as
  // the sum over both.
  const std::complex<double> halves =
      stepped.Sum(0, 250) + stepped.Sum(250, 500);
  EXPECT_NEAR(std::abs(halves - stepped.Sum(0, 500)), 0, 1e-9);
  EXPECT_NEAR(std::arg(stepped.Sum(0, 125) * std::conj(stepped.Sum(375, 500))),
              0, 0.05);
  // Stretches reaching outside the steps are cut to them.
  EXPECT_DOUBLE_EQ(stepped.Power(-10, 600), stepped.Power(0, 500));
  EXPECT_EQ(stepped.Power(300, 200), 0);
  EXPECT_EQ(stepped.Power(500, 600), 0);
}

TEST(ToneBankTest, MeasuresEachFrequencyAsTonePowerDoes) {
  // A bank of three frequencies over L = 3000 samples: the tone's own
  // gives (A L / 2)^2, the others (2.5 bins away and far off) little;
  // from any start, cut where the stretch leaves the samples, each is
  // what TonePower gives for the same stretch, to single precision.
  const double hz = 1234.567;
  const std::vector<float> tone = Tone(hz, 0.5, 12000);
  const std::vector<double> frequencies = {700.25, hz, hz + 10};
  constexpr int kL = 3000;
  const ToneBank bank(frequencies, kRate, kL);
  ASSERT_EQ(bank.size(), 3);
  const double full = std::pow(0.5 * kL / 2, 2);
  EXPECT_NEAR(bank.Power(tone, 3001, 1), full, 0.01 * full);
  EXPECT_LT(bank.Power(tone, 3001, 2), 0.05 * full);
  EXPECT_LT(bank.Power(tone, 3001, 0), 0.001 * full);
  for (const long start : {-1500L, 0L, 4567L, 9000L, 10500L, 13000L}) {
    for (int f = 0; f < 3; ++f) {
      EXPECT_NEAR(
          bank.Power(tone, start, f),
          TonePower(tone, kRate, start / kRate, kL / kRate, frequencies[f]),
          1e-4 * full)
          << start << " " << f;
    }
  }
  EXPECT_EQ(bank.Power(tone, 13000, 1), 0);
  // The sum's phase is the tone's at the stretch's first sample.
  for (const long start : {0L, 4567L}) {
    const double phase = 0.3 + 2 * std::numbers::pi * hz * start / kRate;
    EXPECT_NEAR(std::arg(bank.Sum(tone, start, 1) *
                         std::polar(1.0, -phase)),
                0, 1e-3)
        << start;
  }
}

TEST(PowerMapTest, StatesPowerInUnitsOfTheNoiseFloor) {
  // White noise of variance s^2 puts s^2 L in each bin of an L-point
  // rectangle on average; a tone of amplitude A on a bin adds (A L / 2)^2
  // there: (0.05 * 256)^2 / (0.01 * 512) = 32 times the noise.
  constexpr int kL = 512;
  const double tone_hz = 40 * kRate / kL;
  std::mt19937_64 random(4);
  std::normal_distribution<double> noise(0, 0.1);
  std::vector<float> samples = Tone(tone_hz, 0.05, 120 * kL);
  for (float& s : samples) s += static_cast<float>(noise(random));
  PowerMapLayout layout;
  layout.frame_samples = kL;
  layout.hop_samples = kL / 2.0;
  layout.low_hz = 500;
  layout.high_hz = 1500;
  const auto mean_of = [](const PowerMap& map, int bin) {
    double sum = 0;
    for (int f = 0; f < map.frames; ++f) sum += map.At(f, bin);
    return sum / map.frames;
  };
  layout.floor = PowerMapFloor::kWholeMap;
  const PowerMap map = ComputePowerMap(samples, kRate, layout);
  EXPECT_EQ(map.frames, (120 * kL - kL) / (kL / 2) + 1);
  EXPECT_DOUBLE_EQ(map.bin_hz, kRate / kL);
  EXPECT_DOUBLE_EQ(map.StartOf(3), 3 * (kL / 2) / kRate);
  EXPECT_DOUBLE_EQ(map.FrequencyOf(map.BinOf(tone_hz)), tone_hz);
  EXPECT_NEAR(mean_of(map, 0), 1, 0.15);  // noise alone
  EXPECT_NEAR(mean_of(map, map.BinOf(tone_hz)), 33, 3);
  // Each bin's own floor: a steady tone is its bin's floor too, and no
  // longer stands out; the noise stays at 1.
  layout.floor = PowerMapFloor::kPerBin;
  const PowerMap per_bin = ComputePowerMap(samples, kRate, layout);
  EXPECT_NEAR(mean_of(per_bin, 0), 1, 0.15);
  EXPECT_LT(mean_of(per_bin, per_bin.BinOf(tone_hz)), 1.2);
  // Each bin over the median floor of the bins nearby: the steady tone
  // stands out again.
  layout.floor = PowerMapFloor::kNearbyBins;
  layout.floor_hz = 4 * kRate / kL;
  const PowerMap nearby = ComputePowerMap(samples, kRate, layout);
  EXPECT_NEAR(mean_of(nearby, 0), 1, 0.15);
  EXPECT_NEAR(mean_of(nearby, nearby.BinOf(tone_hz)), 33, 3);
  // No floor: the powers as they are.
  layout.floor = PowerMapFloor::kNone;
  const PowerMap raw = ComputePowerMap(samples, kRate, layout);
  EXPECT_NEAR(mean_of(raw, 0) / (0.01 * kL), 1, 0.15);
}

TEST(PowerMapTest, HoldsTheSamePowersBinByBin) {
  // A tone in noise, mapped frame by frame and bin by bin under each
  // floor: the same power in every cell, each bin's frames side by side.
  std::mt19937_64 random(6);
  std::normal_distribution<double> noise(0, 0.1);
  std::vector<float> samples = Tone(1000, 0.05, 40 * 512);
  for (float& s : samples) s += static_cast<float>(noise(random));
  PowerMapLayout layout;
  layout.frame_samples = 512;
  layout.hop_samples = 200;
  layout.fft_size = 1024;
  layout.low_hz = 700;
  layout.high_hz = 1400;
  layout.floor_hz = 50;
  for (const PowerMapFloor floor :
       {PowerMapFloor::kPerBin, PowerMapFloor::kWholeMap,
        PowerMapFloor::kNearbyBins, PowerMapFloor::kNone}) {
    layout.floor = floor;
    layout.by_bin = false;
    const PowerMap by_frame = ComputePowerMap(samples, kRate, layout);
    layout.by_bin = true;
    const PowerMap by_bin = ComputePowerMap(samples, kRate, layout);
    ASSERT_EQ(by_bin.frames, by_frame.frames);
    ASSERT_EQ(by_bin.bins, by_frame.bins);
    for (int f = 0; f < by_frame.frames; ++f) {
      for (int b = 0; b < by_frame.bins; ++b) {
        ASSERT_EQ(by_bin.power[static_cast<std::size_t>(b) * by_bin.frames + f],
                  by_frame.At(f, b))
            << static_cast<int>(floor) << " " << f << " " << b;
        ASSERT_EQ(by_bin.At(f, b), by_frame.At(f, b));
      }
    }
  }
}

TEST(PowerMapTest, StatesTheNoiseAsADensityPerHz) {
  // White noise of variance s^2 has the one-sided density 2 s^2 / rate,
  // under either window; a file of a tone alone has only the limit under
  // its peak for a floor, and says so.
  std::mt19937_64 random(5);
  std::normal_distribution<double> noise(0, 0.1);
  std::vector<float> samples(60 * 4096);
  for (float& s : samples) s = static_cast<float>(noise(random));
  PowerMapLayout layout;
  layout.frame_samples = 4096;
  layout.hop_samples = 1200;
  layout.low_hz = 200;
  layout.high_hz = 3000;
  layout.floor = PowerMapFloor::kWholeMap;
  const double density = 2 * 0.01 / kRate;
  for (const bool hann : {false, true}) {
    layout.hann = hann;
    const PowerMap map = ComputePowerMap(samples, kRate, layout);
    EXPECT_NEAR(map.NoiseDensity() / density, 1, 0.03) << hann;
    EXPECT_FALSE(map.floor_limited);
  }
  const PowerMap clean =
      ComputePowerMap(Tone(1000, 0.5, 60 * 4096), kRate, layout);
  EXPECT_TRUE(clean.floor_limited);
}

}  // namespace
}  // namespace beaconbench
