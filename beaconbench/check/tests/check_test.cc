// SPDX-License-Identifier: GPL-3.0-or-later
// beaconbench check on recordings: files made by `beaconbench sound`'s
// run, decoded with the right DT, frequency and SNR; the file formats a
// builder has, each decoding, and those refused; noise that must not
// decode; the command line's refusals.
#include <gtest/gtest.h>
#include <png.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <optional>
#include <random>
#include <sstream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "beacon_encoder.h"
#include "beaconbench/beacon/modes.h"
#include "beaconbench/beacon/symbols.h"
#include "beaconbench/beacon/tones.h"
#include "beaconbench/check/average.h"
#include "beaconbench/check/check_run.h"
#include "beaconbench/check/decode.h"
#include "beaconbench/check/demodulate.h"
#include "beaconbench/check/diagnose.h"
#include "beaconbench/check/recording.h"
#include "beaconbench/check/report.h"
#include "beaconbench/check/waterfall.h"
#include "beaconbench/sound/noise.h"
#include "beaconbench/sound/sound_run.h"
#include "beaconbench/sound/synthesis.h"
#include "shared/testing/json.h"

namespace beaconbench {
namespace {

using test_support::JsonValue;

// PI4's tone 0 with the reference tone at 1270 Hz, as the sound sends
// it (the sound's tests measure it there).
constexpr double kPi4Tone0 = 1153.271484375;

// Builds a name without creating anything. The process id keeps test processes that run side by
// side apart, and the counter keeps names apart within one process, so two calls with the same
// name still give two paths.
std::string TempPath(std::string_view name) {
  static int count = 0;
  return testing::TempDir() + "beaconbench_check_" +
         std::to_string(::getpid()) + "_" + std::to_string(++count) + "_" +
         std::string(name);
}

// Owns a path, not an open file: whoever writes to path() creates the file, and the destructor
// removes it, also when an ASSERT leaves the test early. If nothing was written, remove() just
// finds nothing. Don't copy one, as the first copy to end would remove the file under the other.
class TempFile {
 public:
  explicit TempFile(std::string_view name) : path_(TempPath(name)) {}
  ~TempFile() { std::filesystem::remove(path_); }
  // Word lists hold string_views of this string, so the TempFile has to outlive the run that reads
  // them.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The check's JSON report of a file, parsed.
JsonValue CheckJson(std::vector<std::string_view> words) {
  // Put in front of the caller's words, so that a case's options and file name follow unchanged.
  words.insert(words.begin(), {"--format", "json"});
  const CheckOutput output = Check(words);
  EXPECT_EQ(output.status, 0) << output.err;
  const std::optional<JsonValue> json = test_support::ParseJson(output.out);
  EXPECT_TRUE(json) << output.out;
  // A report that does not parse has already failed the test above; the empty value lets the
  // caller go on to its own checks instead of reading an empty optional.
  return json.value_or(JsonValue{});
}

// Returns a reference into the report, so the report must outlive its use: callers keep it in a
// variable or finish with it in the same expression. The fallback is static for the same reason,
// since a local one would be gone on return.
const JsonValue& Decodes(const JsonValue& report) {
  static const JsonValue none;
  const JsonValue* decodes = report.Find("decodes");
  return decodes != nullptr ? *decodes : none;
}

// A missing key gives NaN, which compares false with everything, so EXPECT_NEAR and EXPECT_GT on
// it fail rather than pass by chance on a default of 0.
double Number(const JsonValue& object, std::string_view key) {
  const JsonValue* value = object.Find(key);
  return value != nullptr ? value->number : std::nan("");
}

// The placeholder makes a missing key show up in the failure message as something other than an
// empty text.
std::string Text(const JsonValue& object, std::string_view key) {
  const JsonValue* value = object.Find(key);
  return value != nullptr ? value->text : std::string("(missing)");
}

// A file made by the sound's run, its decode expected where the options
// put it.
struct GeneratedCase {
  // Becomes part of the test's name, so it may hold letters, digits and underscores, and must
  // differ from the other cases' names.
  std::string name;
  // The words for the sound's run, without --output, which the test adds.
  std::vector<std::string_view> sound;
  // The check's options, without the file, which the test adds last.
  std::vector<std::string_view> check;
  std::string message;
  double dt_s;
  // Tone 0 as sent, so an --offset-hz moves it: with -300 it is 1153.27 - 300 = 853.27 Hz.
  double freq_hz;
  // The --snr the sound was made with, nullopt for a clean sound.
  std::optional<double> snr_db;
};

class GeneratedFileTest : public testing::TestWithParam<GeneratedCase> {};

// A round trip: the sound's run writes the file, the check reads it back, and the decode must give
// the message, time, frequency and SNR that went in.
TEST_P(GeneratedFileTest, DecodesWhereTheSoundPutIt) {
  const GeneratedCase& c = GetParam();
  const TempFile wav("generated.wav");
  // Copied because the parameter is const and the output path is known only now.
  std::vector<std::string_view> sound = c.sound;
  sound.insert(sound.end(), {"--output", wav.path()});
  ASSERT_EQ(RunSound(sound), 0);
  std::vector<std::string_view> check = c.check;
  check.push_back(wav.path());
  const JsonValue report = CheckJson(check);
  // Exactly one decode, so a second report of the same transmission fails too. It is an ASSERT
  // because the next line reads the first item.
  ASSERT_EQ(Decodes(report).items.size(), 1u);
  const JsonValue& decode = Decodes(report).items[0];
  EXPECT_EQ(Text(decode, "message"), c.message);
  // A PI4 symbol lasts 1/6 s and the search steps by half of one, about 0.083 s, so 0.01 s is met
  // only if the start is refined between steps.
  EXPECT_NEAR(Number(decode, "dt_s"), c.dt_s, 0.01);
  // Tone 0 to 0.1 Hz down to 0 dB; weaker only to a tenth of a bin.
  const bool strong = !c.snr_db || *c.snr_db >= 0;
  EXPECT_NEAR(Number(decode, "freq_hz"), c.freq_hz, strong ? 0.1 : 0.6);
  if (c.snr_db) {
    EXPECT_NEAR(Number(decode, "snr_db"), *c.snr_db, 1.0);
  } else {
    // A clean sound has no set SNR to compare with, so there is just a lower bound.
    EXPECT_GT(Number(decode, "snr_db"), 20);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pi4, GeneratedFileTest,
    testing::Values(
        GeneratedCase{"clean_minute",
                      {"--cw", "DL0ABC JO62QM", "DL0ABC"},
                      {},
                      "DL0ABC",
                      0,
                      kPi4Tone0,
                      std::nullopt},
        GeneratedCase{"clean_moved",
                      {"--no-sequence", "--offset-hz=-27", "DL0ABC"},
                      {},
                      "DL0ABC",
                      0,
                      kPi4Tone0 - 27,
                      std::nullopt},
        GeneratedCase{
            "at_0_db",
            {"--no-sequence", "--snr", "0", "--seed", "1", "PI4 TEST"},
            {},
            "PI4 TEST",
            0,
            kPi4Tone0,
            0},
        GeneratedCase{"moved_at_minus_15_db",
                      {"--cw", "OZ7IGY", "--snr", "-15", "--seed", "2",
                       "--offset-hz=-300", "--dt", "3.25", "OZ7IGY"},
                      {},
                      "OZ7IGY",
                      3.25,
                      kPi4Tone0 - 300,
                      -15},
        GeneratedCase{"minute_and_freq_at_minus_21_db",
                      {"--cw", "GB3VHF", "--snr", "-21", "--seed", "3", "--dt",
                       "0.4", "--offset-hz", "12", "GB3VHF"},
                      {"--minute", "--freq", "1160", "--tolerance", "20"},
                      "GB3VHF",
                      0.4,
                      kPi4Tone0 + 12,
                      -21},
        // Below where the textbook Fano decoder finds the path: the
        // second pass's.
        GeneratedCase{"at_minus_24_db",
                      {"--cw", "DL0ABC JO62QM", "--snr", "-24", "--seed",
                       "20", "DL0ABC"},
                      {},
                      "DL0ABC",
                      0,
                      kPi4Tone0,
                      -24},
        // Below where symbol-by-symbol soft bits decode: the phase kept
        // from symbol to symbol.
        GeneratedCase{"at_minus_25_5_db",
                      {"--cw", "DL0ABC JO62QM", "--snr", "-25.5", "--seed",
                       "21", "DL0ABC"},
                      {},
                      "DL0ABC",
                      0,
                      kPi4Tone0,
                      -25.5}),
    [](const testing::TestParamInfo<GeneratedCase>& info) {
      return info.param.name;
    });

// A beacon drifting linearly: decoded, its tone 0 where it was at the
// transmission's start and its drift over the transmission as sent, and
// found by --expect where it decoded. The benchmark counts them at
// -20 dB; here a margin that always decodes. PI4's rates are all
// decoded, JT4's (its submodes A to G alike) only those its power shows;
// a PI4 transmission begun over 2 s before the recording only at those
// too.
struct DriftCase {
  std::string name;
  Mode mode;
  double hz_per_minute;
  double dt_s;
  std::string_view seed;
  std::string_view submode = "A";
};

class DriftTest : public testing::TestWithParam<DriftCase> {};

TEST_P(DriftTest, DecodesAndMeasuresTheDrift) {
  const DriftCase& c = GetParam();
  const bool pi4 = c.mode == Mode::kPi4;
  const std::string_view mode = pi4 ? "pi4" : "jt4";
  const TempFile wav("drifting.wav");
  const std::string drift = std::to_string(c.hz_per_minute);
  const std::string dt = std::to_string(c.dt_s);
  // PI4's whole minute, with its CW; JT4's transmission alone.
  std::vector<std::string_view> sound = {
      "--mode",  mode,  "--snr", "-15", "--seed",   c.seed,
      "--drift", drift, "--dt",  dt,    "--output", wav.path()};
  std::vector<std::string_view> check = {"--mode", mode, "--expect", "OZ7IGY"};
  if (pi4) {
    sound.insert(sound.end(), {"--cw", "OZ7IGY"});
  } else {
    sound.insert(sound.end(), {"--submode", c.submode});
    check.insert(check.end(), {"--submode", c.submode});
  }
  sound.push_back("OZ7IGY");
  ASSERT_EQ(RunSound(sound), 0);
  check.push_back(wav.path());
  const JsonValue report = CheckJson(check);
  ASSERT_EQ(Decodes(report).items.size(), 1u);
  const JsonValue& decode = Decodes(report).items[0];
  EXPECT_EQ(Text(decode, "message"), "OZ7IGY");
  // JT4 starts a second into the minute.
  const double start_s = c.dt_s + (pi4 ? 0 : 1);
  EXPECT_NEAR(Number(decode, "dt_s"), start_s, 0.01);
  // --expect follows the drift too (undrifted, most symbols read wrong),
  // in the few bins about the decode it looks in.
  const JsonValue* expected = report.Find("expected");
  ASSERT_NE(expected, nullptr);
  const JsonValue* present = expected->Find("present");
  ASSERT_NE(present, nullptr);
  EXPECT_TRUE(present->boolean);
  EXPECT_LE(Number(*expected, "symbol_errors"), 5);
  // The sound drifts from its own start, the transmission from dt; the
  // rate nearest on the decoder's grid leaves the start up to a quarter
  // of a bin (1.5 Hz) off.
  const double tone0 =
      PlanBeaconTones({.mode = c.mode, .submode = c.submode[0]}).hz[0];
  EXPECT_NEAR(Number(decode, "freq_hz"), tone0 + c.hz_per_minute * start_s / 60,
              2.0);
  const double span_s = pi4 ? PI4_SYMBOL_COUNT * SymbolSeconds(Mode::kPi4)
                            : JT4_SYMBOL_COUNT * SymbolSeconds(Mode::kJt4);
  EXPECT_NEAR(Number(decode, "drift_hz"), c.hz_per_minute * span_s / 60, 1.5);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, DriftTest,
    testing::Values(
        DriftCase{"pi4_up_200_hz_a_minute", Mode::kPi4, 200, 0, "4"},
        DriftCase{"pi4_down_200_hz_a_minute", Mode::kPi4, -200, 0, "5"},
        DriftCase{"pi4_up_120_starting_late", Mode::kPi4, 120, 20, "6"},
        DriftCase{"pi4_up_200_begun_6_s_before", Mode::kPi4, 200, -6, "7"},
        DriftCase{"jt4a_up_200_hz_a_minute", Mode::kJt4, 200, 0, "4"},
        DriftCase{"jt4a_down_200_hz_a_minute", Mode::kJt4, -200, 0, "1"},
        DriftCase{"jt4a_down_30_starting_late", Mode::kJt4, -30, 4, "5"},
        DriftCase{"jt4a_down_150_begun_6_s_before", Mode::kJt4, -150, -6, "8"},
        DriftCase{"jt4b_up_30_hz_a_minute", Mode::kJt4, 30, 0, "9", "B"},
        DriftCase{"jt4d_down_200_hz_a_minute", Mode::kJt4, -200, 0, "10", "D"},
        DriftCase{"jt4g_up_200_hz_a_minute", Mode::kJt4, 200, 0, "11", "G"}),
    [](const testing::TestParamInfo<DriftCase>& info) {
      return info.param.name;
    });

// A PI4 transmission made here at any rate (the sound's run makes 12000
// Hz only): its tones from corvane's plan, phase continuous, or with
// `restart` each symbol's tone starting at a random phase.
std::vector<double> Pi4AtRate(std::string_view message, int rate,
                              double start_s, double seconds,
                              std::mt19937* restart = nullptr) {
  std::uint8_t symbols[PI4_SYMBOL_COUNT];
  pi4_encode(std::string(message).c_str(), symbols);
  const BeaconTones tones = PlanBeaconTones({});
  std::vector<double> samples(static_cast<std::size_t>(seconds * rate), 0);
  std::uniform_real_distribution<double> angle(0, 2 * std::numbers::pi);
  double phase = 0;
  int symbol = -1;
  for (std::size_t n = 0; n < samples.size(); ++n) {
    const int k =
        static_cast<int>(std::floor((n / double(rate) - start_s) * 6));
    if (k < 0 || k >= PI4_SYMBOL_COUNT) continue;
    if (restart && k != symbol) phase = angle(*restart);
    symbol = k;
    phase += 2 * std::numbers::pi * tones.hz[symbols[k]] / rate;
    samples[n] = std::sin(phase);
  }
  return samples;
}

// The noise goes on the silence before and after the transmission as well, as in a real recording.
void AddWhiteNoise(std::vector<double>& samples, int rate, double snr_db,
                   unsigned seed) {
  // A sine of power 1/2 over noise in 2500 Hz of the rate / 2 it spreads on.
  const double sigma =
      std::sqrt(0.5 / std::pow(10, snr_db / 10) * (rate / 2.0) / 2500);
  std::mt19937 random(seed);
  std::normal_distribution<double> gauss(0, sigma);
  for (double& x : samples) x += gauss(random);
}

// Writes the channels' samples, scaled to fit, as a sound file.
void WriteSound(const std::string& path, int format, int rate,
                const std::vector<std::vector<double>>& channels) {
  // The channels must be at least one and equally long, since the first one's length is used for
  // them all.
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = static_cast<int>(channels.size());
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  // ASSERT returns from this function alone, not from the calling test, which runs on and fails at
  // its own checks.
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  // Starts just above zero so that silent channels do not divide by zero. One peak serves all
  // channels, which keeps their levels relative to one another, and the signal to noise ratio is
  // unchanged by the scaling.
  double peak = 1e-9;
  for (const auto& channel : channels) {
    for (double x : channel) peak = std::max(peak, std::abs(x));
  }
  std::vector<double> frames;
  // Interleaved as libsndfile wants it: sample n of each channel in turn, then sample n + 1. The
  // factor 0.9 keeps the largest sample below full scale.
  for (std::size_t n = 0; n < channels[0].size(); ++n) {
    for (const auto& channel : channels)
      frames.push_back(0.9 * channel[n] / peak);
  }
  // The count is in frames, one sample per channel, not in single values.
  sf_writef_double(file, frames.data(),
                   static_cast<sf_count_t>(channels[0].size()));
  sf_close(file);
}

// JT4 as the generator's synthesis makes it (the firmware library's
// symbols on corvane's tones), in noise, checked as a user would.
struct Jt4Case {
  std::string message;
  char submode;
  std::optional<double> snr_db;
  // Seconds from the start of the file. The DT expected is this less 1, so 0.3 should be reported
  // as -0.7 and 1.4 as 0.4.
  double start_s;
  double offset_hz;
};

class Jt4Test : public testing::TestWithParam<Jt4Case> {};

TEST_P(Jt4Test, DecodesWhereItWasSent) {
  const Jt4Case& c = GetParam();
  std::uint8_t symbols[JT4_SYMBOL_COUNT];
  // An ASSERT, because after a failed encoding the symbols might not be filled in.
  ASSERT_GT(jt4_encode(c.message.c_str(), symbols), 0);
  ToneChoice choice;
  choice.mode = Mode::kJt4;
  choice.submode = c.submode;
  const BeaconTones tones = PlanBeaconTones(choice);
  std::vector<double> samples = SynthesizeTransmission(
      symbols, std::span(tones.hz).first(4), SymbolSeconds(Mode::kJt4),
      c.start_s, {.offset_hz = c.offset_hz}, 60);
  // The seed is fixed, so a weak case gives the same result on each run.
  if (c.snr_db) AddNoise(samples, *c.snr_db, 7);
  const TempFile wav("jt4.wav");
  WriteSound(wav.path(), SF_FORMAT_WAV | SF_FORMAT_PCM_16, SampleRate,
             {samples});
  // A variable of its own because the word list holds a view of it, which must stay valid through
  // the check.
  const std::string submode(1, c.submode);
  const JsonValue report = CheckJson(
      {"--mode", "jt4", "--submode", submode, "--minute", wav.path()});
  ASSERT_EQ(Decodes(report).items.size(), 1u);
  const JsonValue& decode = Decodes(report).items[0];
  EXPECT_EQ(Text(decode, "message"), c.message);
  EXPECT_EQ(Text(decode, "mode"), "JT4" + submode);
  // --minute: DT from second 1, where JT4 starts.
  EXPECT_NEAR(Number(decode, "dt_s"), c.start_s - 1, 0.01);
  EXPECT_NEAR(Number(decode, "freq_hz"), tones.hz[0] + c.offset_hz,
              !c.snr_db || *c.snr_db >= 0 ? 0.1 : 0.3);
  if (c.snr_db) {
    EXPECT_NEAR(Number(decode, "snr_db"), *c.snr_db, 1.0);
  }
}

// A report after two calls is sent with the sync vector inverted.
INSTANTIATE_TEST_SUITE_P(
    Submodes, Jt4Test,
    testing::Values(Jt4Case{"CQ DL0ABC JO62", 'A', std::nullopt, 1, 0},
                    Jt4Case{"CQ DL0ABC JO62", 'A', -22, 1.4, -250},
                    // Placed by the phase of its tones, not their power.
                    Jt4Case{"CQ DL0ABC JO62", 'A', -26, 1, 0},
                    Jt4Case{"DL0ABC OZ7IGY -15", 'A', -18, 1, 0},
                    Jt4Case{"CQ DL0ABC JO62", 'D', 0, 1, 100},
                    Jt4Case{"DL0ABC OZ7IGY -15", 'D', -20, 0.3, 0},
                    Jt4Case{"DL0ABC OZ7IGY -15", 'B', std::nullopt, 1, -27},
                    Jt4Case{"G4JNT K1JT R-21", 'C', std::nullopt, 1, 10.3},
                    Jt4Case{"CQ DL0ABC JO62", 'G', std::nullopt, 1, 0},
                    Jt4Case{"CQ DL0ABC JO62", 'G', -15, 2, 0},
                    Jt4Case{"DL0ABC OZ7IGY R-21", 'G', 0, 1, -300}));

// A beacon whose tones do not keep their phase from symbol to symbol (a
// synthesizer tuned afresh for each) decodes as well as the symbols' own
// soft bits let it: the phase is not relied on where it does not hold.
TEST(PhaseTest, DecodesTonesRestartedAtRandomPhases) {
  std::mt19937 restart(4);
  std::vector<double> samples =
      Pi4AtRate("DL0ABC", SampleRate, 1, 60, &restart);
  AddWhiteNoise(samples, SampleRate, -21, 6);
  const TempFile wav("restarted.wav");
  WriteSound(wav.path(), SF_FORMAT_WAV | SF_FORMAT_PCM_16, SampleRate,
             {samples});
  const JsonValue report = CheckJson({wav.path()});
  ASSERT_EQ(Decodes(report).items.size(), 1u);
  EXPECT_EQ(Text(Decodes(report).items[0], "message"), "DL0ABC");
}

struct FormatCase {
  std::string name;
  int format;
  int rate;
  int channels;
  // The channel that holds the transmission; the other holds another.
  int channel;
};

constexpr int kWav = SF_FORMAT_WAV;
constexpr int kWavex = SF_FORMAT_WAVEX;

class FileFormatTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FileFormatTest, DecodesTheChosenChannel) {
  const FormatCase& c = GetParam();
  std::vector<std::vector<double>> channels;
  for (int k = 1; k <= c.channels; ++k) {
    channels.push_back(
        Pi4AtRate(k == c.channel ? "WANTED" : "OTHER", c.rate, 1.5, 30));
    AddWhiteNoise(channels.back(), c.rate, -10, 10 + k);
  }
  const TempFile wav("format.wav");
  WriteSound(wav.path(), c.format, c.rate, channels);
  const std::string channel = std::to_string(c.channel);
  const JsonValue report = CheckJson({"--channel", channel, wav.path()});
  ASSERT_EQ(Decodes(report).items.size(), 1u);
  const JsonValue& decode = Decodes(report).items[0];
  EXPECT_EQ(Text(decode, "message"), "WANTED");
  EXPECT_NEAR(Number(decode, "dt_s"), 1.5, 0.01);
  EXPECT_NEAR(Number(decode, "freq_hz"), kPi4Tone0, 0.3);
  EXPECT_NEAR(Number(decode, "snr_db"), -10, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Accepted, FileFormatTest,
    testing::Values(
        FormatCase{"pcm16_mono_12000", kWav | SF_FORMAT_PCM_16, 12000, 1, 1},
        FormatCase{"pcm24_mono_48000", kWav | SF_FORMAT_PCM_24, 48000, 1, 1},
        FormatCase{"float_mono_44100", kWav | SF_FORMAT_FLOAT, 44100, 1, 1},
        FormatCase{"pcm16_stereo_11025_first", kWav | SF_FORMAT_PCM_16, 11025,
                   2, 1},
        FormatCase{"float_stereo_48000_second", kWav | SF_FORMAT_FLOAT, 48000,
                   2, 2},
        FormatCase{"pcm24_stereo_12000_second", kWav | SF_FORMAT_PCM_24, 12000,
                   2, 2},
        // WAVE_FORMAT_EXTENSIBLE, as sox and SDR programs write.
        FormatCase{"extensible_pcm16_mono_12000", kWavex | SF_FORMAT_PCM_16,
                   12000, 1, 1},
        FormatCase{"extensible_pcm24_stereo_96000_second",
                   kWavex | SF_FORMAT_PCM_24, 96000, 2, 2},
        FormatCase{"extensible_float_mono_22050", kWavex | SF_FORMAT_FLOAT,
                   22050, 1, 1},
        FormatCase{"pcm8_mono_8000", kWav | SF_FORMAT_PCM_U8, 8000, 1, 1},
        FormatCase{"pcm32_mono_44100", kWav | SF_FORMAT_PCM_32, 44100, 1, 1},
        FormatCase{"double_mono_12000", kWav | SF_FORMAT_DOUBLE, 12000, 1, 1},
        FormatCase{"rf64_pcm16_mono_48000", SF_FORMAT_RF64 | SF_FORMAT_PCM_16,
                   48000, 1, 1}),
    [](const testing::TestParamInfo<FormatCase>& info) {
      return info.param.name;
    });

// Float samples may be anything: NaNs and infinities are silence, and
// values far beyond full scale or far below it still decode.
TEST(FloatFile, DecodesThroughNansInfinitiesAndAnyScale) {
  // Both scales keep the samples within a float's normal range, roughly 1e-38 to 3e38, so the
  // values reach the file as scaled and not as zeros or infinities.
  for (const double scale : {1e-30, 1e30}) {
    std::vector<double> samples = Pi4AtRate("WANTED", 12000, 1.5, 30);
    AddWhiteNoise(samples, 12000, -10, 3);
    std::vector<float> floats;
    for (std::size_t n = 0; n < samples.size(); ++n) {
      floats.push_back(n % 1000 == 7 ? NAN
                       : n % 1000 == 500
                           ? -INFINITY
                           : static_cast<float>(scale * samples[n]));
    }
    const TempFile wav("float.wav");
    // Written here and not by WriteSound, which divides by the peak and would undo the scale.
    SF_INFO info{};
    info.samplerate = 12000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(wav.path().c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    // Written as they are: libsndfile would clip nothing, but the test
    // must not normalise what the check must cope with.
    sf_command(file, SFC_SET_NORM_FLOAT, nullptr, SF_FALSE);
    sf_writef_float(file, floats.data(),
                    static_cast<sf_count_t>(floats.size()));
    sf_close(file);
    const JsonValue report = CheckJson({wav.path()});
    ASSERT_EQ(Decodes(report).items.size(), 1u) << "scale " << scale;
    EXPECT_EQ(Text(Decodes(report).items[0], "message"), "WANTED");
  }
}

// Without --channel both channels of a stereo file are searched: the one
// that decodes is reported, said when it is channel 2; where both decode,
// each one's decodes, each line naming its channel, and one decoded in
// both once.
TEST(StereoFile, SearchesBothChannelsWithoutChannel) {
  struct Case {
    const char* first;  // nullptr for noise alone
    const char* second;
    // Each decode's message and channels, as the JSON and the lines give
    // them ("ch2  ..." only where the channels decode different ones).
    std::vector<std::pair<std::string, std::string>> reported;
    std::string note;
    bool named;
  };
  for (const Case& c :
       {Case{nullptr, "WANTED", {{"WANTED", "2"}},
             "the transmission is in channel 2", false},
        Case{"WANTED", nullptr, {{"WANTED", "1"}}, "", false},
        Case{"WANTED", "OTHER", {{"WANTED", "1"}, {"OTHER", "2"}}, "", true},
        // The same in both: no channel to tell apart.
        Case{"WANTED", "WANTED", {{"WANTED", "1+2"}}, "", false}}) {
    std::vector<std::vector<double>> channels;
    for (const char* message : {c.first, c.second}) {
      channels.push_back(message ? Pi4AtRate(message, 12000, 1.5, 30)
                                 : std::vector<double>(12000 * 30, 0.0));
      AddWhiteNoise(channels.back(), 12000, -10, channels.size());
    }
    const TempFile wav("stereo.wav");
    WriteSound(wav.path(), kWav | SF_FORMAT_PCM_16, 12000, channels);
    const CheckOutput output =
        Check(std::vector<std::string_view>{"--format", "json", wav.path()});
    EXPECT_EQ(output.status, 0);
    EXPECT_EQ(output.err, c.note.empty() ? "" : "beaconbench: " + c.note + "\n");
    const std::optional<JsonValue> json = test_support::ParseJson(output.out);
    ASSERT_TRUE(json) << output.out;
    ASSERT_EQ(Decodes(*json).items.size(), c.reported.size()) << output.out;
    const CheckOutput text =
        Check(std::vector<std::string_view>{wav.path()});
    std::istringstream lines(text.out);
    for (std::size_t k = 0; k < c.reported.size(); ++k) {
      const auto& [message, named] = c.reported[k];
      const JsonValue& decode = Decodes(*json).items[k];
      EXPECT_EQ(Text(decode, "message"), message);
      std::string listed;
      for (const JsonValue& channel : decode.Find("channels")->items) {
        listed += (listed.empty() ? "" : "+") +
                  std::to_string(static_cast<int>(channel.number));
      }
      EXPECT_EQ(listed, named);
      std::string line;
      ASSERT_TRUE(std::getline(lines, line));
      const std::string column = c.named ? "ch" + named + "  " : "";
      EXPECT_TRUE(line.starts_with(column + "-10 ") &&
                  line.ends_with("  PI4  " + message))
          << line;
      ASSERT_TRUE(std::getline(lines, line));  // its measurements
    }
  }
}

// A minute as the sound's run makes it, read back.
std::vector<double> SoundSamples(std::vector<std::string_view> words) {
  const TempFile wav("minute.wav");
  words.insert(words.end(), {"--output", wav.path()});
  EXPECT_EQ(RunSound(words), 0);
  SF_INFO info{};
  SNDFILE* file = sf_open(wav.path().c_str(), SFM_READ, &info);
  if (file == nullptr) {
    ADD_FAILURE() << sf_strerror(nullptr);
    return {};
  }
  std::vector<double> samples(static_cast<std::size_t>(info.frames));
  sf_readf_double(file, samples.data(), info.frames);
  sf_close(file);
  return samples;
}

// A PNG picture's pixels, read back; empty where it cannot be read.
RgbImage ReadPicture(const std::string& path) {
  png_image read{};
  read.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&read, path.c_str())) return {};
  read.format = PNG_FORMAT_RGB;
  RgbImage image{static_cast<int>(read.width), static_cast<int>(read.height),
                 std::vector<std::uint8_t>(PNG_IMAGE_SIZE(read))};
  if (!png_image_finish_read(&read, nullptr, image.rgb.data(), 0, nullptr)) {
    return {};
  }
  return image;
}

// Two beacons, one in each channel, each a whole minute with its own CW
// and carrier (the second 37 Hz high): each channel that decodes gets
// its own CW, carrier and --expect lines, named by their channel, and in
// JSON its own object in by_channel; the report's own keys are those of
// the channel that holds the expected message; the waterfall draws both.
TEST(StereoFile, EachDecodingChannelIsMeasuredOnItsOwn) {
  const TempFile wav("two_beacons.wav");
  WriteSound(wav.path(), kWav | SF_FORMAT_PCM_16, 12000,
             {SoundSamples({"--cw", "DL0ABC JO62QM", "--snr", "-5", "--seed",
                            "1", "DL0ABC"}),
              SoundSamples({"--cw", "PA3XYZ JO22", "--offset-hz", "37",
                            "--snr", "-5", "--seed", "2", "PA3XYZ"})});
  const CheckOutput text =
      Check(std::vector<std::string_view>{"--expect", "PA3XYZ", wav.path()});
  EXPECT_EQ(text.status, 0);
  EXPECT_EQ(text.err, "");
  // After the two decodes and their measurements, each channel's lines,
  // the carrier's own measurements indented under it.
  const std::vector<std::string> tail = {
      "ch1  CW DL0ABC JO62QM",
      "ch1  Carrier ",
      "  ",
      "ch1  Expected PA3XYZ: DL0ABC decoded instead; PA3XYZ not found",
      "ch2  CW PA3XYZ JO22",
      "ch2  Carrier ",
      "  ",
      "ch2  Expected PA3XYZ: present at "};
  std::istringstream lines(text.out);
  std::vector<std::string> read;
  for (std::string line; std::getline(lines, line);) read.push_back(line);
  ASSERT_EQ(read.size(), 4 + tail.size()) << text.out;
  for (std::size_t k = 0; k < tail.size(); ++k) {
    EXPECT_TRUE(read[4 + k].starts_with(tail[k])) << text.out;
  }

  const TempFile both("both.png");
  const TempFile first("first.png");
  const JsonValue report =
      CheckJson({"--expect", "PA3XYZ", "--plot", both.path(), wav.path()});
  const JsonValue* by_channel = report.Find("by_channel");
  ASSERT_NE(by_channel, nullptr);
  ASSERT_EQ(by_channel->items.size(), 2u);
  struct Channel {
    std::string cw;
    double carrier_hz;
    bool present;
  };
  const Channel want[] = {{"DL0ABC JO62QM", 1270, false},
                          {"PA3XYZ JO22", 1307, true}};
  for (int k = 0; k < 2; ++k) {
    const JsonValue& channel = by_channel->items[k];
    ASSERT_EQ(channel.Find("channels")->items.size(), 1u);
    EXPECT_EQ(channel.Find("channels")->items[0].number, k + 1);
    EXPECT_EQ(Text(channel, "cw"), want[k].cw);
    EXPECT_NEAR(Number(channel, "carrier_hz"), want[k].carrier_hz, 0.1);
    EXPECT_NEAR(Number(channel, "carrier_error_hz"),
                want[k].carrier_hz - 1270, 0.1);
    ASSERT_NE(channel.Find("expected"), nullptr);
    EXPECT_EQ(channel.Find("expected")->Find("present")->boolean,
              want[k].present);
  }
  EXPECT_EQ(Text(*by_channel->items[0].Find("expected"), "decoded_instead"),
            "DL0ABC");
  // The report's own: channel 2's, where PA3XYZ is.
  EXPECT_EQ(Text(report, "cw"), "PA3XYZ JO22");
  EXPECT_TRUE(report.Find("expected")->Find("present")->boolean);
  // One panel a channel, each the picture of that channel alone, which
  // names its channel in its title too.
  ASSERT_EQ(Check(std::vector<std::string_view>{"--channel", "1", "--expect",
                                                "PA3XYZ", "--plot",
                                                first.path(), wav.path()})
                .status,
            0);
  const RgbImage alone = ReadPicture(first.path());
  const RgbImage stacked = ReadPicture(both.path());
  ASSERT_GT(alone.height, 0);
  ASSERT_EQ(stacked.height, 2 * alone.height);
  ASSERT_GE(stacked.width, alone.width);
  int unlike = 0;
  for (int y = 0; y < alone.height; ++y) {
    for (int x = 0; x < alone.width; ++x) {
      unlike += stacked.At(x, y) != alone.At(x, y);
    }
  }
  EXPECT_EQ(unlike, 0);
}

// --expect looks in both channels too: a beacon too weak to decode in
// channel 2 is found there beside a decode in channel 1 (each channel's
// lines then named), and where nothing decodes, rather than in the
// channel of more power (a loud tone).
TEST(StereoFile, LooksForTheExpectedMessageInBothChannels) {
  const std::vector<double> weak = SoundSamples(
      {"--cw", "PA3XYZ JO22", "--offset-hz", "37", "--snr", "-25", "--seed",
       "3", "PA3XYZ"});
  std::vector<double> tone(weak.size());
  for (std::size_t n = 0; n < tone.size(); ++n) {
    tone[n] = std::sin(2 * std::numbers::pi * 2500 * n / 12000.0);
  }
  struct Case {
    std::vector<double> first;
    std::string line;  // the expected one's, in the text
    std::string note;
  };
  for (const Case& c :
       {Case{SoundSamples({"--cw", "DL0ABC JO62QM", "--snr", "-5", "--seed",
                           "1", "DL0ABC"}),
             "ch2  Expected PA3XYZ: present at ", ""},
        Case{tone, "Expected PA3XYZ: present at ",
             "beaconbench: the transmission is in channel 2\n"}}) {
    const TempFile wav("weak_second.wav");
    WriteSound(wav.path(), kWav | SF_FORMAT_PCM_16, 12000, {c.first, weak});
    const CheckOutput text =
        Check(std::vector<std::string_view>{"--expect", "PA3XYZ", wav.path()});
    EXPECT_EQ(text.err, c.note);
    EXPECT_NE(text.out.find("\n" + c.line), std::string::npos) << text.out;
    const JsonValue report = CheckJson({"--expect", "PA3XYZ", wav.path()});
    ASSERT_NE(report.Find("expected"), nullptr);
    EXPECT_TRUE(report.Find("expected")->Find("present")->boolean);
  }
}

// --average in both channels too: a beacon that only the minutes summed
// decode, in channel 2, beside louder noise in channel 1.
TEST(StereoFile, AveragesBothChannels) {
  std::vector<double> weak;
  for (const std::string_view seed : {"21", "22", "23", "24"}) {
    const std::vector<double> minute = SoundSamples(
        {"--cw", "PA3XYZ JO22", "--snr", "-26", "--seed", seed, "PA3XYZ"});
    weak.insert(weak.end(), minute.begin(), minute.end());
  }
  std::vector<double> noise(weak.size());
  AddWhiteNoise(noise, 12000, 8, 5);
  const TempFile wav("averaged_second.wav");
  WriteSound(wav.path(), kWav | SF_FORMAT_PCM_16, 12000, {noise, weak});
  const CheckOutput text =
      Check(std::vector<std::string_view>{"--average", wav.path()});
  EXPECT_EQ(text.err, "beaconbench: the transmission is in channel 2\n");
  EXPECT_TRUE(text.out.starts_with("No PI4 transmission decodes.\n"
                                   "Average of 4 minutes: "))
      << text.out;
  EXPECT_NE(text.out.find("  PI4  PA3XYZ\n"), std::string::npos) << text.out;
}

// In a recording of two minutes, --expect measures the minute of the
// message's first decode, whose window the report's lines are of, not a
// stronger copy in the next minute (once taken for it, a minute late).
TEST(LongRecording, ExpectMeasuresTheMinuteOfItsFirstDecode) {
  std::vector<double> samples = SoundSamples(
      {"--cw", "DL0ABC JO62QM", "--snr", "-15", "--seed", "3", "DL0ABC"});
  const std::vector<double> clean =
      SoundSamples({"--cw", "DL0ABC JO62QM", "DL0ABC"});
  samples.insert(samples.end(), clean.begin(), clean.end());
  const TempFile wav("two_minutes.wav");
  WriteSound(wav.path(), kWav | SF_FORMAT_PCM_16, 12000, {samples});
  const JsonValue report =
      CheckJson({"--minute", "--expect", "DL0ABC", wav.path()});
  ASSERT_EQ(Decodes(report).items.size(), 2u);
  const JsonValue* expected = report.Find("expected");
  ASSERT_NE(expected, nullptr);
  EXPECT_TRUE(expected->Find("present")->boolean);
  EXPECT_NEAR(Number(*expected, "snr_db"),
              Number(Decodes(report).items[0], "snr_db"), 1.5);
  EXPECT_EQ(expected->Find("fault")->kind, JsonValue::Kind::kNull);
}

struct RefusedCase {
  std::string name;
  // Container and sample format together, unlike FormatCase, so that a case can be something other
  // than WAV.
  int format;
  int rate;
  int channels;
  std::vector<std::string_view> options;
  // The line after "beaconbench: FILE: ".
  std::string error;
};

class RefusedFileTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedFileTest, SaysWhatTheFileIsInOneLine) {
  const RefusedCase& c = GetParam();
  // The name has no extension, so what the error says of the format has to come from the file's
  // content.
  const TempFile file("refused");
  // A constant is enough, as the refusal depends on the format and not on what the samples hold.
  WriteSound(file.path(), c.format, c.rate,
             std::vector<std::vector<double>>(c.channels,
                                              std::vector<double>(1200, 0.1)));
  std::vector<std::string_view> words = c.options;
  words.push_back(file.path());
  const CheckOutput output = Check(words);
  EXPECT_EQ(output.status, 1);
  EXPECT_EQ(output.out, "");
  // The whole of the error output is compared, so an extra line or a changed word fails.
  EXPECT_EQ(output.err, "beaconbench: " + file.path() + ": " + c.error + "\n");
}

const std::string kAccepted =
    "; check reads WAV files of 8- to 32-bit or float samples, mono or "
    "stereo, at 8000, 11025, 12000, 22050, 44100, 48000 or 96000 Hz";

INSTANTIATE_TEST_SUITE_P(
    Refused, RefusedFileTest,
    testing::Values(RefusedCase{"u_law",
                                SF_FORMAT_WAV | SF_FORMAT_ULAW,
                                12000,
                                1,
                                {},
                                "u-law WAV, mono, 12000 Hz" + kAccepted},
                    RefusedCase{"rate_16000",
                                SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                                16000,
                                1,
                                {},
                                "16-bit WAV, mono, 16000 Hz" + kAccepted},
                    RefusedCase{"three_channels",
                                SF_FORMAT_WAV | SF_FORMAT_FLOAT,
                                48000,
                                3,
                                {},
                                "float WAV, 3 channels, 48000 Hz" + kAccepted},
                    RefusedCase{"flac",
                                SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
                                12000,
                                1,
                                {},
                                "16-bit FLAC file, mono, 12000 Hz" + kAccepted},
                    RefusedCase{"second_channel_of_mono",
                                SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                                12000,
                                1,
                                {"--channel", "2"},
                                "16-bit WAV, mono, 12000 Hz has no channel 2"}),
    [](const testing::TestParamInfo<RefusedCase>& info) {
      return info.param.name;
    });

TEST(RefusedFile, NamesAFileThatIsNoSoundOrIsMissing) {
  const TempFile text("notes.txt");
  {
    std::FILE* file = std::fopen(text.path().c_str(), "w");
    // Begins with the four letters a WAV file begins with, so looking at those alone would not be
    // enough to refuse it.
    std::fputs("RIFF? no, a note\n", file);
    // Closed before the check runs, as the text may sit in the stream's buffer until then.
    std::fclose(file);
  }
  CheckOutput output = Check(std::vector<std::string_view>{text.path()});
  EXPECT_EQ(output.status, 1);
  EXPECT_EQ(output.err, "beaconbench: " + text.path() + ": not a sound file" +
                            kAccepted + "\n");
  // A name with nothing behind it, so no TempFile is needed. The error here is the system's own
  // text, without the list of accepted formats.
  const std::string missing = TempPath("missing.wav");
  output = Check(std::vector<std::string_view>{missing});
  EXPECT_EQ(output.status, 1);
  EXPECT_EQ(output.err, "beaconbench: cannot read " + missing +
                            ": No such file or directory\n");
}

// A recording of three minutes holds three transmissions on one
// frequency: each decodes, in time order, DT from the file's start or,
// with --minute, from its own minute's.
TEST(LongRecording, DecodesEachMinutesTransmission) {
  const TempFile minute("minute.wav");
  ASSERT_EQ(RunSound(std::vector<std::string_view>{
                "--cw", "DL0ABC", "--snr", "-18", "--seed", "4", "--dt", "0.3",
                "--output", minute.path(), "DL0ABC"}),
            0);
  const ReadRecordingResult read = ReadRecording(minute.path(), 1);
  ASSERT_EQ(read.error, "");
  std::vector<double> samples;
  for (int k = 0; k < 3; ++k) {
    samples.insert(samples.end(), read.recording.samples.begin(),
                   read.recording.samples.end());
  }
  const TempFile wav("three.wav");
  WriteSound(wav.path(), SF_FORMAT_WAV | SF_FORMAT_PCM_16, SampleRate,
             {samples});
  const JsonValue plain = CheckJson({wav.path()});
  const JsonValue minutes = CheckJson({"--minute", wav.path()});
  ASSERT_EQ(Decodes(plain).items.size(), 3u);
  ASSERT_EQ(Decodes(minutes).items.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(Number(Decodes(plain).items[k], "dt_s"), 60 * k + 0.3, 0.01);
    EXPECT_NEAR(Number(Decodes(minutes).items[k], "dt_s"), 0.3, 0.01);
  }
  // As WSJT-X users read it: each decode's line with its minute (UTC where
  // --start or the file's name, as WSJT-X names its files, gives the
  // start, --start first; the nearest minute to the transmission's start),
  // its measurements directly under it; with --start even in one minute.
  const std::string named =
      testing::TempDir() + "beaconbench_" + std::to_string(::getpid()) +
      "_270102_2359.wav";
  std::filesystem::copy_file(wav.path(), named);
  struct MinutesCase {
    std::vector<std::string_view> words;
    std::vector<std::string> minutes;
  };
  for (const MinutesCase& c : std::vector<MinutesCase>{
           {{wav.path()}, {"+0:00", "+1:00", "+2:00"}},
           {{named}, {"2359", "0000", "0001"}},
           {{"--start", "2027-01-02T10:03:20Z", named},
            {"1003", "1004", "1005"}},
           {{"--start", "2027-01-02T10:03:40", wav.path()},
            {"1004", "1005", "1006"}},
           {{"--start", "2027-01-02T10:03:40", minute.path()}, {"1004"}}}) {
    std::vector<std::string_view> words = c.words;
    words.insert(words.begin(), "--minute");
    const CheckOutput output = Check(words);
    const std::vector<std::string>& minutes_shown = c.minutes;
    std::istringstream lines(output.out);
    std::string line;
    for (const std::string& minute : minutes_shown) {
      ASSERT_TRUE(std::getline(lines, line));
      EXPECT_TRUE(line.starts_with(minute + "  -1")) << line;
      EXPECT_TRUE(line.find(" 0.30  1153.") != std::string::npos &&
                  line.ends_with("  PI4  DL0ABC"))
          << line;
      ASSERT_TRUE(std::getline(lines, line));
      EXPECT_TRUE(line.starts_with("  tones ")) << line;
    }
  }
  const JsonValue started =
      CheckJson({"--start", "2027-01-02T10:03:40Z", minute.path()});
  ASSERT_EQ(Decodes(started).items.size(), 1u);
  EXPECT_EQ(Text(Decodes(started).items[0], "minute"), "1004");
  std::filesystem::remove(named);
}

// A beacon too weak for one minute decodes from four summed; four
// minutes of noise (the beacon 24 dB further down) decode nothing,
// summed or not.
TEST(Average, DecodesFromMinutesTooWeakAlone) {
  for (const bool beacon : {true, false}) {
    std::vector<double> samples;
    for (int k = 0; k < 4; ++k) {
      const TempFile minute("minute.wav");
      const std::string seed = std::to_string(11 + k);
      ASSERT_EQ(RunSound(std::vector<std::string_view>{
                    "--cw", "DL0ABC", "--snr", beacon ? "-26" : "-50",
                    "--seed", seed, "--output", minute.path(), "DL0ABC"}),
                0);
      const ReadRecordingResult read = ReadRecording(minute.path(), 1);
      samples.insert(samples.end(), read.recording.samples.begin(),
                     read.recording.samples.end());
    }
    const TempFile wav("four.wav");
    WriteSound(wav.path(), SF_FORMAT_WAV | SF_FORMAT_PCM_16, SampleRate,
               {samples});
    const JsonValue alone = CheckJson({wav.path()});
    EXPECT_TRUE(Decodes(alone).items.empty());
    const JsonValue summed = CheckJson({"--average", wav.path()});
    EXPECT_TRUE(Decodes(summed).items.empty());
    const JsonValue* averaged = summed.Find("averaged");
    ASSERT_NE(averaged, nullptr);
    if (!beacon) {
      EXPECT_TRUE(averaged->items.empty());
      continue;
    }
    ASSERT_EQ(averaged->items.size(), 1u);
    EXPECT_EQ(Text(averaged->items[0], "message"), "DL0ABC");
    EXPECT_EQ(Number(averaged->items[0], "minutes"), 4);
    EXPECT_NEAR(Number(averaged->items[0], "snr_db"), -26, 1.5);
    EXPECT_NEAR(Number(averaged->items[0], "dt_s"), 0, 0.1);
  }
}

// Eight minutes of a beacon 1 s into each (or into every other, noise
// alone in the rest); noise alone throughout for an SNR of nullopt.
struct AverageCase {
  const char* name;
  std::optional<double> snr_db;
  bool every_other_minute;   // else in every minute
  double hz_per_minute = 0;  // the beacon's drift from minute to minute

  friend void PrintTo(const AverageCase& c, std::ostream* out) {
    *out << c.name;
  }
};

class AverageTest : public testing::TestWithParam<AverageCase> {
 protected:
  // Tone 0 of minute k (of the middle of the eight for k = 3.5).
  static double Tone0(const AverageCase& c, double k) {
    return kPi4Tone0 + c.hz_per_minute * k;
  }
  static bool AtBeacon(const Candidate& candidate, double tone0_hz) {
    return std::abs(candidate.tone0_hz - tone0_hz) < 2 &&
           std::abs(candidate.start_seconds - 1) < 0.1;
  }

  // Minute k of eight, as the case holds it.
  static Recording Minute(const AverageCase& c, int k) {
    std::vector<std::uint8_t> symbols(PI4_SYMBOL_COUNT);
    pi4_encode("DL0ABC", symbols.data());
    BeaconTones tones = PlanBeaconTones({});
    for (double& hz : tones.hz) hz += c.hz_per_minute * k;
    std::vector<double> samples =
        SynthesizeTransmission(symbols, std::span(tones.hz).first(4),
                               SymbolSeconds(Mode::kPi4), 1, {}, 60);
    const bool beacon = c.snr_db && (!c.every_other_minute || k % 2 == 0);
    if (!beacon) std::fill(samples.begin(), samples.end(), 0.0);
    AddNoise(samples, beacon ? *c.snr_db : 0, 40 + k);
    return {std::vector<float>(samples.begin(), samples.end())};
  }
};

// A beacon too weak for a minute's own search to find it first (at
// -28.5 dB): the search of the minutes' averaged spectrograms finds it,
// and the minutes summed there decode; so do four minutes at -27 dB
// among four of noise alone, and eight at -31.3 dB, where each minute's
// phase alone no longer shows how it turns and all minutes' together do;
// and eight of a beacon drifting by 1 Hz from minute to minute, whose
// phase turns faster by as much from each to the next. On noise alone the
// averaged search's scores stay those of one minute's, and nothing decodes.
TEST_P(AverageTest, FindsTheBeaconInTheMinutesSpectrogramsAveraged) {
  const AverageCase& c = GetParam();
  const ModeShape shape = ShapeOf(Mode::kPi4, 'A');
  std::vector<Recording> minutes;
  SymbolAverage average(shape, 200, 3000);
  int found_alone = 0;
  for (int k = 0; k < 8; ++k) {
    minutes.push_back(Minute(c, k));
    average.Add(minutes.back(), 0);
    found_alone +=
        AtBeacon(FindCandidates(minutes.back(), shape, {}, 1)[0], Tone0(c, k));
  }
  const std::vector<Candidate> summed = FindCandidates(minutes, shape, {}, 8);
  ASSERT_FALSE(summed.empty());
  const std::vector<SymbolAverage::Averaged> decoded = average.Decode();
  if (!c.snr_db) {
    EXPECT_LT(summed[0].sync_score, 7);
    EXPECT_TRUE(decoded.empty());
    return;
  }
  EXPECT_LT(found_alone, 4);
  EXPECT_TRUE(AtBeacon(summed[0], Tone0(c, 3.5))) << summed[0].tone0_hz;
  ASSERT_EQ(decoded.size(), 1u);
  EXPECT_EQ(decoded[0].transmission.message.substr(0, 6), "DL0ABC");
  EXPECT_EQ(decoded[0].minutes, 8);
  EXPECT_NEAR(decoded[0].transmission.start_seconds, 1, 0.02);
  EXPECT_NEAR(decoded[0].transmission.tone0_hz, Tone0(c, 3.5), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Minutes, AverageTest,
    testing::Values(AverageCase{"EveryMinute", -28.5, false},
                    AverageCase{"EveryMinuteAt31dB", -31.3, false},
                    AverageCase{"DriftingAHertzAMinute", -28.5, false, 1},
                    AverageCase{"EveryOtherMinute", -27, true},
                    AverageCase{"NoiseAlone", std::nullopt, false}),
    [](const testing::TestParamInfo<AverageCase>& info) {
      return std::string(info.param.name);
    });

// The search's own t-statistic of the sync, which lets the drift search
// skip a candidate before its ramp is removed: for a transmission it
// follows the exact one on the tones.
TEST(SearchTStatistic, FollowsTheExactOne) {
  const ModeShape shape = ShapeOf(Mode::kPi4, 'A');
  std::vector<std::uint8_t> symbols(PI4_SYMBOL_COUNT);
  pi4_encode("DL0ABC", symbols.data());
  const BeaconTones tones = PlanBeaconTones({});
  for (const double snr_db : {-15.0, -22.0}) {
    std::vector<double> samples =
        SynthesizeTransmission(symbols, std::span(tones.hz).first(4),
                               SymbolSeconds(Mode::kPi4), 1, {}, 60);
    AddNoise(samples, snr_db, 7);
    const Recording recording{
        std::vector<float>(samples.begin(), samples.end())};
    const Candidate best = FindCandidates(recording, shape, {}, 1).at(0);
    const double exact = SyncTStatistic(
        shape, ReadTransmission(recording, shape, best, DecodeDepth::kNone)
                   .tone_powers);
    EXPECT_NEAR(best.sync_t, exact, 1) << snr_db;
  }
}

// The check's SNR is the generator's --snr to within 1 dB from -25 to
// 0 dB, measured on the known symbols where the generator put them.
class SnrCalibrationTest : public testing::TestWithParam<double> {};

TEST_P(SnrCalibrationTest, MatchesTheGeneratorsSnr) {
  const double snr_db = GetParam();
  const TempFile wav("snr.wav");
  const std::string snr = std::to_string(snr_db);
  ASSERT_EQ(RunSound(std::vector<std::string_view>{
                "--no-sequence", "--snr", snr, "--seed", "5", "--dt", "1",
                "--output", wav.path(), "PI4 TEST"}),
            0);
  const ReadRecordingResult read = ReadRecording(wav.path(), 1);
  ASSERT_EQ(read.error, "");
  const ModeShape shape = ShapeOf(Mode::kPi4, 'A');
  std::vector<std::uint8_t> symbols(PI4_SYMBOL_COUNT);
  pi4_encode("PI4 TEST", symbols.data());
  const double noise =
      MeasureNoisePerBin(read.recording, shape, 1.0, kPi4Tone0);
  const std::vector<TonePowers> powers =
      MeasureTonePowers(read.recording, shape, 1.0, kPi4Tone0, noise);
  EXPECT_NEAR(SnrOfSymbols(shape, powers, symbols), snr_db, 1.0);
}

INSTANTIATE_TEST_SUITE_P(From25To0Db, SnrCalibrationTest,
                         testing::Values(-25.0, -20.0, -15.0, -10.0, -5.0,
                                         0.0));

// Noise alone, as the generator's noise makes it, in files that must not
// decode.
TEST(NoiseFile, DecodesNothing) {
  for (std::uint64_t seed = 1; seed <= 5; ++seed) {
    std::vector<double> samples(60 * SampleRate, 0);
    // The level does not matter, as WriteSound scales the peak to 0.9 in any case.
    AddNoise(samples, 0, seed);
    const TempFile wav("noise.wav");
    WriteSound(wav.path(), SF_FORMAT_WAV | SF_FORMAT_PCM_16, SampleRate,
               {samples});
    const JsonValue report = CheckJson({wav.path()});
    // The kind is checked too, so that a report without a list of decodes does not pass for one
    // with an empty list.
    EXPECT_EQ(Decodes(report).kind, JsonValue::Kind::kArray);
    EXPECT_TRUE(Decodes(report).items.empty()) << "seed " << seed;
    EXPECT_EQ(Check(std::vector<std::string_view>{wav.path()}).out,
              "No PI4 transmission decodes.\n");
    EXPECT_TRUE(
        Decodes(CheckJson({"--mode", "jt4", "--submode", "A", wav.path()}))
            .items.empty())
        << "seed " << seed;
  }
}

// A clean faulty beacon, whose transmission cannot decode as itself: its
// upper tones fall on a candidate's lower two, and with tones 0 and 1
// exchanged they send the sync there wherever a data bit is 1, so the
// message of all zero bits fitted; with tones 2 and 3 exchanged their
// leakage fitted half the symbols but not the sync (before: "00000000"
// at 18 and 23 dB).
TEST(FaultyBeacon, ItsLeakageDecodesAsNothing) {
  const BeaconSymbols encoded = EncodeBeacon(Mode::kPi4, "AY XKOS2");
  const std::vector<int> symbols(encoded.symbols.begin(),
                                 encoded.symbols.end());
  const BeaconTones tones = PlanBeaconTones({});
  for (const SymbolFault& fault : {SymbolFault{Fault::kTonesExchanged, 0, 1},
                                   SymbolFault{Fault::kTonesExchanged, 2, 3}}) {
    const std::vector<int> faulty = ApplySymbolFault(symbols, fault);
    const std::vector<std::uint8_t> sent(faulty.begin(), faulty.end());
    const TempFile wav("faulty.wav");
    WriteSound(wav.path(), SF_FORMAT_WAV | SF_FORMAT_PCM_16, SampleRate,
               {SynthesizeTransmission(sent, std::span(tones.hz).first(4),
                                       SymbolSeconds(Mode::kPi4), 0, {}, 60)});
    const JsonValue report = CheckJson({"--minute", wav.path()});
    for (const JsonValue& decode : Decodes(report).items) {
      EXPECT_EQ(Text(decode, "message"), "AY XKOS2")
          << "tones " << fault.tone << " and " << fault.other;
    }
  }
}

// A transmission at the decoding threshold decodes as its message or as
// nothing, never as another: in this one the textbook pass ends on a
// message that differs from the sent one in a stretch of bits and fits
// about as well, which the deep pass's search finds.
TEST(WeakFile, DecodesNoOtherMessage) {
  const TempFile wav("weak.wav");
  const std::vector<std::string_view> sound = {
      "--mode", "jt4", "--snr", "-24", "--seed", "1014",
      "--output", wav.path(), "HF25RVCV"};
  ASSERT_EQ(RunSound(sound), 0);
  const JsonValue report = CheckJson({"--mode", "jt4", wav.path()});
  for (const JsonValue& decode : Decodes(report).items) {
    EXPECT_EQ(Text(decode, "message"), "HF25RVCV");
  }
}

// A search reaching past the band check searches (tone 0 from 100 Hz,
// tone 3 under 4000 Hz) looks inside it alone, and says so; one
// narrower than the search's step, which would fall between its bins,
// is widened to the step.
TEST(SearchRange, KeepsInsideTheBandAndNoNarrowerThanItsStep) {
  const TempFile wav("edges.wav");
  ASSERT_EQ(RunSound(std::vector<std::string_view>{
                "--no-sequence", "--snr", "0", "--seed", "1", "--output",
                wav.path(), "PI4 TEST"}),
            0);
  struct Case {
    std::vector<std::string_view> words;
    bool decodes;
    std::string note;
  };
  const std::string tone0 = std::to_string(kPi4Tone0);
  for (const Case& c : std::vector<Case>{
           {{"--freq", "100", "--tolerance", "100"},
            false,
            "--tolerance reaches beyond the band check searches; searching "
            "tone 0 from 100 to 200 Hz"},
           {{"--freq", "3290", "--tolerance", "100"},
            false,
            "--tolerance reaches beyond the band check searches; searching "
            "tone 0 from 3190 to 3297 Hz"},
           {{"--freq", "1000", "--tolerance", "6000"},
            true,
            "--tolerance reaches beyond the band check searches; searching "
            "tone 0 from 100 to 3297 Hz"},
           {{"--freq", tone0, "--tolerance", "1"},
            true,
            "--tolerance widened to the search's step, 2.93 Hz"},
           {{"--mode", "jt4", "--submode", "G", "--freq", "3000",
             "--tolerance", "3000"},
            false,
            "--tolerance reaches beyond the band check searches; searching "
            "tone 0 from 100 to 3055 Hz"}}) {
    std::vector<std::string_view> words = c.words;
    words.push_back(wav.path());
    const CheckOutput output = Check(words);
    EXPECT_EQ(output.status, 0) << output.err;
    EXPECT_EQ(output.out.starts_with("No "), !c.decodes) << output.out;
    EXPECT_EQ(output.err, "beaconbench: " + c.note + "\n");
  }
}

// Values that round to zero print without a sign: "-0" would read as a
// level, a time or a drift where there is none.
TEST(FormatText, PrintsNoMinusZero) {
  CheckReport report;
  DecodeReport decode;
  decode.transmission.snr_db = -0.4;
  decode.transmission.tone0_hz = 1153.27;
  decode.transmission.message = "DL0ABC  ";
  decode.dt_seconds = -0.004;
  decode.measured.tones_hz = {1153.27, 1387.65, 1622.02, 1856.40};
  decode.measured.drift_hz = -0.004;
  report.decodes.push_back(decode);
  EXPECT_EQ(FormatText(report),
            "  0   0.00  1153.3  PI4  DL0ABC\n"
            "  tones 1153.27 1387.65 1622.02 1856.40 Hz, drift +0.00 Hz\n");
}

struct UsageCase {
  std::vector<std::string_view> words;
  std::string error;
};

class UsageTest : public testing::TestWithParam<UsageCase> {};

TEST_P(UsageTest, RefusesWithOneLine) {
  const CheckOutput output = Check(GetParam().words);
  // Status 2 is for the command line and 1 for the file. The recordings named in these cases are
  // not made by the test, so the words must be refused before a file is opened.
  EXPECT_EQ(output.status, 2);
  EXPECT_EQ(output.out, "");
  EXPECT_EQ(output.err, "beaconbench: " + GetParam().error +
                            "\nTry 'beaconbench check --help' for more "
                            "information.\n");
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, UsageTest,
    testing::Values(
        UsageCase{{}, "no FILE: give the recording to check"},
        UsageCase{{"a.wav", "b.wav"},
                  "one FILE only; 'a.wav' and 'b.wav' are two"},
        UsageCase{{"--submode", "D", "a.wav"},
                  "--submode is JT4's; add --mode jt4"},
        UsageCase{{"--tolerance", "10", "a.wav"},
                  "--tolerance is the reach of --freq; add --freq HZ"},
        UsageCase{{"--freq", "12k", "a.wav"}, "--freq '12k' is not a number"},
        UsageCase{{"--mode", "ft8", "a.wav"},
                  "--mode 'ft8' names no mode; use pi4 or jt4"},
        UsageCase{{"--format=xml", "a.wav"},
                  "--format 'xml' names no format; use text or json"},
        UsageCase{{"--channel", "3", "a.wav"},
                  "--channel '3' names no channel; use 1 or 2"},
        UsageCase{{"--minute=yes", "a.wav"}, "--minute takes no value"},
        UsageCase{{"--start", "10:03", "a.wav"},
                  "--start '10:03' is no UTC time; give it as "
                  "2027-01-02T10:03:00Z"},
        UsageCase{{"--start", "2027-02-30T10:03:00Z", "a.wav"},
                  "--start '2027-02-30T10:03:00Z' is no UTC time; give it "
                  "as 2027-01-02T10:03:00Z"},
        UsageCase{{"--start=2027-01-02T10:03\x1b[2J", "a.wav"},
                  "a control character in the value of --start"},
        UsageCase{{"a.wav", "--plot"}, "--plot needs a value"},
        // A control character would break the line or work on the
        // terminal: never echoed.
        UsageCase{{"--mode", "x\x1b[2Jy", "a.wav"},
                  "a control character in the value of --mode"},
        UsageCase{{"--x\ny", "a.wav"}, "unknown option '--x?y'"},
        UsageCase{{"a\rb.wav", "c\x7f.wav"},
                  "one FILE only; 'a?b.wav' and 'c?.wav' are two"},
        UsageCase{{"--freq", "5990", "a.wav"},
                  "--freq 5990 is outside the band check searches, tone 0 "
                  "from 100 to 3297 Hz in PI4"},
        UsageCase{{"--mode", "jt4", "--freq", "50", "a.wav"},
                  "--freq 50 is outside the band check searches, tone 0 "
                  "from 100 to 3987 Hz in JT4"},
        UsageCase{{"--expect", "", "a.wav"},
                  "--expect needs the message the beacon sends"},
        UsageCase{{"--expect", "   ", "a.wav"},
                  "--expect needs the message the beacon sends"},
        UsageCase{{"--mode", "jt4", "--expect", "CQ DL0ABC JO62 *",
                   "a.wav"},
                  "a JT4 message cannot send '*'; it takes 0-9, A-Z, "
                  "space and + - . / ?"}));

}  // namespace
}  // namespace beaconbench
