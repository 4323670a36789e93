// SPDX-License-Identifier: GPL-3.0-or-later
// The sound as a WAV file, made by `beaconbench sound`'s run and measured
// with the instruments of sound_measure.h against the figures of the
// beacon's minute and corvane's tone plan.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "beacon_encoder.h"
#include "beaconbench/beacon/morse.h"
#include "beaconbench/sound/sound_run.h"
#include "beaconbench/sound/tests/sound_measure.h"

namespace beaconbench {
namespace {

constexpr double Rate = 12000;
// corvane's PI4 tones: its centre 11025 / 1024 * 118 Hz and the offsets
// of the four tones from it, the carrier on the reference tone.
constexpr double Pi4Centre = 11025.0 / 1024 * 118;
constexpr double Pi4Tones[] = {Pi4Centre - 117.1875, Pi4Centre + 117.1875,
                               Pi4Centre + 351.5625, Pi4Centre + 585.9375};
constexpr double ReferenceHz = 1270;
constexpr double KeyUpHz = 400;
constexpr double KeyDownHz = 800;
constexpr double Pi4Symbol = 1.0 / 6;
// Peak of a clean sound: -1 dBFS.
const double Ceiling = 32767 * std::pow(10.0, -1.0 / 20);

constexpr std::string_view Identification = "DL0ABC JO62QM";

// Makes a sound with `beaconbench sound`'s run and reads it back.
WavSound MakeSound(std::vector<std::string_view> words) {
  static int count = 0;
  const std::string path = testing::TempDir() + "beaconbench_sound_" +
                           std::to_string(::getpid()) + "_" +
                           std::to_string(++count) + ".wav";
  words.push_back("--output");
  words.push_back(path);
  EXPECT_EQ(RunSound(words), 0);
  WavSound sound = ReadWav(path);
  std::filesystem::remove(path);
  return sound;
}

std::size_t At(double seconds) {
  return static_cast<std::size_t>(std::lround(seconds * Rate));
}

double Wrap(double angle) {
  return std::remainder(angle, 2 * std::numbers::pi);
}

// The clean PI4 minute, made once for the cases that measure it.
class Pi4MinuteTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    sound_ = new WavSound(MakeSound({"--cw", Identification, "DL0ABC"}));
    pi4_encode("DL0ABC", symbols_);
  }
  static void TearDownTestSuite() { delete sound_; }

  static const std::vector<std::int16_t>& Samples() { return sound_->samples; }
  // The sample range of data symbol k.
  static SampleRange Symbol(int k) {
    return {At(k * Pi4Symbol), At((k + 1) * Pi4Symbol)};
  }

  static WavSound* sound_;
  static std::uint8_t symbols_[PI4_SYMBOL_COUNT];
};
WavSound* Pi4MinuteTest::sound_ = nullptr;
std::uint8_t Pi4MinuteTest::symbols_[PI4_SYMBOL_COUNT];

TEST_F(Pi4MinuteTest, IsSixtySecondsOf16BitMonoAt12000PeakingAtMinusOneDbfs) {
  EXPECT_EQ(sound_->sample_rate, 12000);
  EXPECT_EQ(sound_->channels, 1);
  EXPECT_TRUE(sound_->pcm16);
  ASSERT_EQ(Samples().size(), At(60));
  int peak = 0;
  for (const std::int16_t s : Samples())
    peak = std::max(peak, std::abs(int{s}));
  EXPECT_LE(peak, std::lround(Ceiling));
  EXPECT_GE(peak, std::lround(Ceiling) - 2);
}

TEST_F(Pi4MinuteTest, SendsDataPauseCwPauseCarrierSilenceOnTime) {
  // Data for 146 symbols, a pause to second 25, the CW identification at
  // 12 words per minute (0.1 s to a unit), 0.5 s, the carrier to 59.5 s.
  const double cw_end = 25 + KeyingUnits(KeyText(Identification)) * 0.1;
  const std::vector<std::pair<double, double>> expected = {
      {0, 146 * Pi4Symbol}, {25, cw_end}, {cw_end + 0.5, 59.5}};
  const std::vector<SampleRange> ranges = SoundingRanges(Samples(), At(0.1));
  ASSERT_EQ(ranges.size(), expected.size());
  for (std::size_t k = 0; k < ranges.size(); ++k) {
    SCOPED_TRACE("segment " + std::to_string(k));
    // Clean, the edges are sharp to a sample or two (a sine's own zero).
    EXPECT_NEAR(ranges[k].begin / Rate, expected[k].first, 2 / Rate);
    EXPECT_NEAR(ranges[k].end / Rate, expected[k].second, 2 / Rate);
  }
}

TEST_F(Pi4MinuteTest, SendsEachToneOfCorvanesPlanToATenthOfAHertz) {
  for (int tone = 0; tone < 4; ++tone) {
    std::vector<SampleRange> pieces;
    for (int k = 0; k < PI4_SYMBOL_COUNT; ++k) {
      if (symbols_[k] == tone) pieces.push_back(Symbol(k));
    }
    ASSERT_FALSE(pieces.empty());
    EXPECT_NEAR(PiecewiseToneFrequency(Samples(), pieces, Pi4Tones[tone], 50),
                Pi4Tones[tone], 0.1)
        << "data tone " << tone;
  }
  const SampleRange carrier = SoundingRanges(Samples(), At(0.1)).back();
  EXPECT_NEAR(ToneFrequency(Samples(), carrier, ReferenceHz, 50), ReferenceHz,
              0.1);
}

TEST_F(Pi4MinuteTest, KeysTheIdentificationReadBackFromTheKeyTones) {
  const SampleRange cw = SoundingRanges(Samples(), At(0.1))[1];
  const std::vector<MeasuredRun> runs =
      ReadFskKey(Samples(), cw, KeyUpHz, KeyDownHz);
  Keying keying;
  std::vector<SampleRange> up, down;
  double t = 0;
  for (const MeasuredRun& run : runs) {
    const int units = static_cast<int>(std::lround(run.seconds / 0.1));
    EXPECT_NEAR(run.seconds, units * 0.1, 0.011) << "a run at " << t << " s";
    keying.push_back({run.down, units});
    const SampleRange piece{cw.begin + At(t) + 120,
                            cw.begin + At(t + run.seconds) - 120};
    (run.down ? down : up).push_back(piece);
    t += run.seconds;
  }
  EXPECT_EQ(ReadKeying(keying), Identification);
  EXPECT_NEAR(PiecewiseToneFrequency(Samples(), up, KeyUpHz, 30), KeyUpHz, 0.1);
  EXPECT_NEAR(PiecewiseToneFrequency(Samples(), down, KeyDownHz, 30), KeyDownHz,
              0.1);
}

TEST_F(Pi4MinuteTest, KeepsThePhaseAcrossEverySymbolChange) {
  // Each symbol's phase at its start, from its own samples: where the
  // previous symbol's phase has run to, as a DDS's accumulator runs on.
  const auto start_phase = [](SampleRange range, double hz) {
    std::complex<double> sum = 0;
    for (std::size_t n = range.begin; n < range.end; ++n) {
      sum += std::polar(static_cast<double>(Samples()[n]),
                        -2 * std::numbers::pi * hz * (n - range.begin) / Rate);
    }
    return std::arg(sum) + std::numbers::pi / 2;
  };
  for (int k = 0; k + 1 < PI4_SYMBOL_COUNT; ++k) {
    const SampleRange range = Symbol(k);
    const double hz = Pi4Tones[symbols_[k]];
    const double end_phase =
        start_phase(range, hz) +
        2 * std::numbers::pi * hz * (range.end - range.begin) / Rate;
    const double next = start_phase(Symbol(k + 1), Pi4Tones[symbols_[k + 1]]);
    EXPECT_NEAR(Wrap(next - end_phase), 0, 0.02) << "symbol " << k;
  }
}

class SnrTest : public testing::TestWithParam<double> {};

TEST_P(SnrTest, NoiseGivesTheAskedSnrIn2500HzWithoutClipping) {
  const double snr_db = GetParam();
  const std::string snr = std::to_string(snr_db);
  const std::vector<std::int16_t> clean =
      MakeSound({"--cw", Identification, "OZ7IGY"}).samples;
  const std::vector<std::int16_t> noisy =
      MakeSound({"--snr", snr, "--seed", "7", "--cw", Identification, "OZ7IGY"})
          .samples;
  ASSERT_EQ(noisy.size(), clean.size());
  // The noisy sound is the clean one turned down by some gain, plus the
  // noise: the gain by least squares over the whole minute, whose error
  // at -20 dB is about 0.2 dB; the noise as what is left.
  double cross = 0, energy = 0;
  for (std::size_t n = 0; n < clean.size(); ++n) {
    cross += static_cast<double>(noisy[n]) * clean[n];
    energy += static_cast<double>(clean[n]) * clean[n];
  }
  const double gain = cross / energy;
  double noise_power = 0;
  for (std::size_t n = 0; n < clean.size(); ++n) {
    const double residual = noisy[n] - gain * clean[n];
    noise_power += residual * residual;
  }
  noise_power /= static_cast<double>(clean.size());
  const double amplitude = gain * Ceiling;
  const double in_band = noise_power * 2500 / (Rate / 2);
  EXPECT_NEAR(10 * std::log10(amplitude * amplitude / 2 / in_band), snr_db,
              0.5);
  int peak = 0;
  for (const std::int16_t s : noisy) peak = std::max(peak, std::abs(int{s}));
  EXPECT_LE(peak, std::lround(Ceiling));
}

INSTANTIATE_TEST_SUITE_P(Levels, SnrTest,
                         testing::Values(-20.0, -10.0, 0.0, 20.0));

TEST(SoundTest, SameSeedSameNoiseOtherSeedOtherNoise) {
  const auto make = [](std::string_view seed) {
    return MakeSound(
               {"--no-sequence", "--snr", "-10", "--seed", seed, "DL0ABC"})
        .samples;
  };
  const std::vector<std::int16_t> first = make("42");
  EXPECT_EQ(make("42"), first);
  EXPECT_NE(make("43"), first);
  EXPECT_NE(MakeSound({"--no-sequence", "--snr", "-10", "DL0ABC"}).samples,
            MakeSound({"--no-sequence", "--snr", "-10", "DL0ABC"}).samples);
}

TEST(SoundTest, OffsetDriftAndDtShiftTheWholeMinute) {
  // 6 Hz a minute: the carrier at t seconds is 1270 + 25 + t / 10 Hz.
  const WavSound sound = MakeSound({"--offset-hz", "25", "--drift", "6", "--dt",
                                    "0.5", "--cw", "DL0ABC", "DL0ABC"});
  ASSERT_EQ(sound.samples.size(), At(60));
  const std::vector<SampleRange> ranges =
      SoundingRanges(sound.samples, At(0.1));
  ASSERT_EQ(ranges.size(), 3u);
  EXPECT_NEAR(ranges[0].begin / Rate, 0.5, 2 / Rate);
  EXPECT_NEAR(ranges[0].end / Rate, 0.5 + 146 * Pi4Symbol, 2 / Rate);
  EXPECT_NEAR(ranges[1].begin / Rate, 25.5, 2 / Rate);
  // The carrier would end at 60 s; the sound ends there.
  EXPECT_EQ(ranges[2].end, At(60));
  for (const double t : {45.0, 57.0}) {
    EXPECT_NEAR(ToneFrequency(sound.samples, {At(t - 1), At(t + 1)},
                              ReferenceHz + 25, 10),
                ReferenceHz + 25 + t / 10, 0.1)
        << "at " << t << " s";
  }
}

TEST(SoundTest, KeysTheIdentificationAtTheSpeedAsked) {
  // At 20 words per minute a unit lasts 0.06 s: the CW from second 25,
  // then 0.5 s, then the carrier.
  const WavSound sound =
      MakeSound({"--cw", Identification, "--cw-wpm", "20", "DL0ABC"});
  const double cw_end = 25 + KeyingUnits(KeyText(Identification)) * 0.06;
  const std::vector<SampleRange> ranges =
      SoundingRanges(sound.samples, At(0.1));
  ASSERT_EQ(ranges.size(), 3u);
  EXPECT_NEAR(ranges[1].end / Rate, cw_end, 2 / Rate);
  EXPECT_NEAR(ranges[2].begin / Rate, cw_end + 0.5, 2 / Rate);
}

TEST(SoundTest, WithoutTheSequenceSendsTheDataAlone) {
  const WavSound sound = MakeSound({"--no-sequence", "DL0ABC"});
  ASSERT_EQ(sound.samples.size(), At(146 * Pi4Symbol));
  const std::vector<SampleRange> ranges =
      SoundingRanges(sound.samples, At(0.1));
  ASSERT_EQ(ranges.size(), 1u);
  // The first sample is sin(0).
  EXPECT_LE(ranges[0].begin, 1u);
  EXPECT_EQ(ranges[0].end, sound.samples.size());
}

// JT4's minute: the data from second 1, 206 symbols of 2520/11025 s, a
// pause to second 49, the CW, the carrier; a tone plan 4.375 Hz times the
// submode's units apart around corvane's centre.
struct Jt4MinuteCase {
  const char* submode;
  int spacing_units;
};

class Jt4MinuteTest : public testing::TestWithParam<Jt4MinuteCase> {};

TEST_P(Jt4MinuteTest, SendsTheDataFromSecondOneOnCorvanesTones) {
  const Jt4MinuteCase& c = GetParam();
  constexpr double symbol = 2520.0 / 11025;
  const WavSound sound =
      MakeSound({"--mode", "jt4", "--submode", c.submode, "--sequence", "--cw",
                 "DL0ABC", "CQ DL0ABC JO62"});
  ASSERT_EQ(sound.samples.size(), At(60));
  // DL0ABC is 75 units: 7.5 s of CW from second 49.
  const std::vector<std::pair<double, double>> expected = {
      {1, 1 + 206 * symbol}, {49, 56.5}, {57, 59.5}};
  const std::vector<SampleRange> ranges =
      SoundingRanges(sound.samples, At(0.1));
  ASSERT_EQ(ranges.size(), expected.size());
  for (std::size_t k = 0; k < ranges.size(); ++k) {
    SCOPED_TRACE("segment " + std::to_string(k));
    EXPECT_NEAR(ranges[k].begin / Rate, expected[k].first, 2 / Rate);
    EXPECT_NEAR(ranges[k].end / Rate, expected[k].second, 2 / Rate);
  }

  std::uint8_t symbols[JT4_SYMBOL_COUNT];
  ASSERT_GT(jt4_encode("CQ DL0ABC JO62", symbols), 0);
  const double spacing = c.spacing_units * 4.375;
  for (int tone = 0; tone < 4; ++tone) {
    std::vector<SampleRange> pieces;
    for (int k = 0; k < JT4_SYMBOL_COUNT; ++k) {
      if (symbols[k] == tone) {
        pieces.push_back({At(1 + k * symbol), At(1 + (k + 1) * symbol)});
      }
    }
    const double hz = Pi4Centre + (tone - 1.5) * spacing;
    EXPECT_NEAR(PiecewiseToneFrequency(sound.samples, pieces, hz, spacing / 4),
                hz, 0.1)
        << "data tone " << tone;
  }
}

// Submode A's tones are 4.375 Hz apart, closer than one symbol resolves;
// jt9 checks them (jt9_test.cc).
INSTANTIATE_TEST_SUITE_P(Submodes, Jt4MinuteTest,
                         testing::Values(Jt4MinuteCase{"D", 9},
                                         Jt4MinuteCase{"G", 72}));

TEST(SoundTest, CutsWhatDoesNotFitTheMinuteAtItsCarriersEnd) {
  // After JT4, 13 characters of CW would last past second 59.5.
  const WavSound sound = MakeSound({"--mode", "jt4", "--sequence", "--cw",
                                    Identification, "CQ DL0ABC JO62"});
  const std::vector<SampleRange> ranges =
      SoundingRanges(sound.samples, At(0.1));
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_NEAR(ranges[1].begin / Rate, 49, 2 / Rate);
  EXPECT_NEAR(ranges[1].end / Rate, 59.5, 2 / Rate);
}

}  // namespace
}  // namespace beaconbench
