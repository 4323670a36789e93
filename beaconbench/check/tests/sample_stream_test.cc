// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a recording a minute at a time: the resampler and the cutter
// give the same samples however the input arrives, a transmission at a
// window's edge decodes once, a truncated file is said, and the built
// program reads an endless stream in bounded memory.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "beacon_encoder.h"
#include "beaconbench/check/sample_stream.h"
#include "beaconbench/check/check_run.h"
#include "beaconbench/beacon/tones.h"
#include "shared/testing/json.h"
#include "shared/testing/run_process.h"

namespace beaconbench {
namespace {

std::string TempPath(const std::string& name) {
  return testing::TempDir() + "beaconbench_stream_" +
         std::to_string(::getpid()) + "_" + name;
}

// Writes mono samples at `rate` as a 16-bit WAV file.
void WriteWav(const std::string& path, int rate,
              const std::vector<float>& samples) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(file);
}

// The resampler's output may not depend on where the input's blocks
// end: its history must carry every input the next outputs need.
class StreamResamplerTest : public testing::TestWithParam<int> {};

TEST_P(StreamResamplerTest, GivesTheSameSamplesHoweverTheInputIsCut) {
  const int rate = GetParam();
  std::mt19937 random(7);
  std::normal_distribution<float> gauss(0, 0.3f);
  std::vector<float> input(3 * rate + 17);
  for (float& x : input) x = gauss(random);

  StreamResampler whole(rate, SampleRate);
  std::vector<float> expected;
  whole.Push(input, expected);
  whole.Finish(expected);
  EXPECT_EQ(static_cast<std::int64_t>(expected.size()),
            static_cast<std::int64_t>(input.size()) * SampleRate / rate);

  StreamResampler cut(rate, SampleRate);
  std::vector<float> pieces;
  const std::size_t sizes[] = {1, 7, 333, 4096, 70000};
  for (std::size_t at = 0, k = 0; at < input.size(); ++k) {
    const std::size_t n = std::min(sizes[k % 5], input.size() - at);
    cut.Push(std::span(input).subspan(at, n), pieces);
    at += n;
  }
  cut.Finish(pieces);
  EXPECT_EQ(pieces, expected);
}

INSTANTIATE_TEST_SUITE_P(AcceptedRates, StreamResamplerTest,
                         testing::Values(48000, 44100, 11025, 12000));

// A ramp (sample n is n + 1) pushed in odd blocks: each window starts and
// ends where its minute says, scaled to its own peak (its last sample).
struct CutCase {
  std::string name;
  double first_minute_s;
  double span_s;
  bool partial;
  double pushed_s;
  // Each window's first and end sample, and whether it is the last.
  struct Window {
    std::int64_t first, end;
    bool last;
  };
  std::vector<Window> windows;
};

class MinuteCutterTest : public testing::TestWithParam<CutCase> {};

TEST_P(MinuteCutterTest, CutsWindowsAMinuteApart) {
  const CutCase& c = GetParam();
  MinuteCutter cutter(c.first_minute_s, 5, c.span_s);
  std::vector<MinuteWindow> windows;
  const auto total = static_cast<std::int64_t>(c.pushed_s * SampleRate);
  std::vector<float> block;
  for (std::int64_t n = 0; n < total;) {
    block.clear();
    for (int k = 0; k < 4321 && n < total; ++k) block.push_back(++n);
    cutter.Push(block);
    while (auto window = cutter.Next()) windows.push_back(std::move(*window));
  }
  if (auto window = cutter.Finish(c.partial)) {
    windows.push_back(std::move(*window));
  }
  EXPECT_FALSE(cutter.Finish(c.partial));
  ASSERT_EQ(windows.size(), c.windows.size());
  for (std::size_t k = 0; k < windows.size(); ++k) {
    const MinuteWindow& w = windows[k];
    const CutCase::Window& e = c.windows[k];
    SCOPED_TRACE("window " + std::to_string(k));
    EXPECT_EQ(w.index, static_cast<int>(k));
    EXPECT_DOUBLE_EQ(w.origin_seconds, double(e.first) / SampleRate);
    EXPECT_NEAR(w.minute_seconds, c.first_minute_s + 60.0 * k, 1e-9);
    EXPECT_EQ(w.last, e.last);
    const std::vector<float>& s = w.recording.samples;
    ASSERT_EQ(static_cast<std::int64_t>(s.size()), e.end - e.first);
    EXPECT_FLOAT_EQ(s.back(), 1.0f);
    EXPECT_FLOAT_EQ(s.front(), float(e.first + 1) / float(e.end));
  }
}

constexpr std::int64_t kRate = SampleRate;

INSTANTIATE_TEST_SUITE_P(
    Layouts, MinuteCutterTest,
    testing::Values(
        // check's: two minutes from each minute, the last to the end.
        CutCase{"check",
                0,
                120,
                true,
                200,
                {{0, 120 * kRate, false},
                 {55 * kRate, 180 * kRate, false},
                 {115 * kRate, 200 * kRate, true}}},
        // A recording shorter than a window is one window, whole.
        CutCase{"short", 0, 120, true, 30, {{0, 30 * kRate, true}}},
        // listen's: UTC minutes from the first whole one, partial none.
        CutCase{"listen",
                33.5,
                60,
                false,
                200,
                {{std::int64_t(28.5 * kRate), std::int64_t(93.5 * kRate), false},
                 {std::int64_t(88.5 * kRate), std::int64_t(153.5 * kRate),
                  false}}}),
    [](const testing::TestParamInfo<CutCase>& info) {
      return info.param.name;
    });

// A PI4 transmission of `message` starting at start_s in a recording,
// on corvane's tones, phase continuous.
void AddPi4(std::vector<float>& samples, const char* message, double start_s) {
  std::uint8_t symbols[PI4_SYMBOL_COUNT];
  pi4_encode(message, symbols);
  const BeaconTones tones = PlanBeaconTones({});
  double phase = 0;
  for (std::size_t n = 0; n < samples.size(); ++n) {
    const int k = static_cast<int>(
        std::floor((double(n) / SampleRate - start_s) * 6));
    if (k < 0 || k >= PI4_SYMBOL_COUNT) continue;
    phase += 2 * M_PI * tones.hz[symbols[k]] / SampleRate;
    samples[n] += 0.5f * static_cast<float>(std::sin(phase));
  }
}

// Transmissions just before, at and after the edges where one window's
// starts end and the next one's begin (2 s before each minute) decode
// once each, at their own time.
TEST(LongRecording, DecodesTransmissionsAtTheWindowsEdgesOnce) {
  const double starts[] = {57.97, 118.0, 178.03, 238.5};
  std::vector<float> samples(300 * SampleRate);
  std::mt19937 random(11);
  std::normal_distribution<float> gauss(0, 0.2f);
  for (float& x : samples) x = gauss(random);
  for (const double start : starts) AddPi4(samples, "EDGE", start);
  const std::string path = TempPath("edges.wav");
  WriteWav(path, SampleRate, samples);
  const std::vector<std::string_view> words = {"--format", "json", path};
  const CheckOutput output = Check(words);
  std::filesystem::remove(path);
  ASSERT_EQ(output.status, 0) << output.err;
  const auto json = test_support::ParseJson(output.out);
  ASSERT_TRUE(json) << output.out;
  const auto& decodes = json->Find("decodes")->items;
  ASSERT_EQ(decodes.size(), std::size(starts)) << output.out;
  for (std::size_t k = 0; k < decodes.size(); ++k) {
    EXPECT_EQ(decodes[k].Find("message")->text, "EDGE");
    EXPECT_NEAR(decodes[k].Find("dt_s")->number, starts[k], 0.02);
  }
}

// A file whose header promises more than it holds is checked as far as
// it goes, and the shortfall said in one line.
TEST(TruncatedFile, IsCheckedAndTheShortfallSaid) {
  std::vector<float> samples(60 * SampleRate);
  AddPi4(samples, "CUT", 1.0);
  const std::string path = TempPath("cut.wav");
  WriteWav(path, SampleRate, samples);
  std::filesystem::resize_file(path, 44 + 2 * 40 * SampleRate);
  const std::vector<std::string_view> words = {path};
  const CheckOutput output = Check(words);
  std::filesystem::remove(path);
  EXPECT_EQ(output.status, 0);
  EXPECT_NE(output.out.find("PI4  CUT"), std::string::npos) << output.out;
  EXPECT_EQ(output.err, "beaconbench: " + path +
                            ": the header promises 60.0 s of sound, the "
                            "file holds 40.0 s\n");
}

// The built program on a WAV stream of 40 minutes at 48000 Hz under a
// limit of 160 MiB of address space: the whole stream as samples would
// take 460 MB, a minute at a time takes a small part of the limit.
TEST(EndlessStream, IsReadInBoundedMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer maps terabytes of shadow memory at "
                  "start, so no limit of address space can hold it; the "
                  "normal build measures this";
#endif
  const std::string header = TempPath("header.wav");
  {
    // A stream's header: lengths unknown, given as the largest.
    const unsigned char bytes[44] = {
        'R', 'I',  'F',  'F',  0xff, 0xff, 0xff, 0xff, 'W', 'A', 'V',
        'E', 'f',  'm',  't',  ' ',  16,   0,    0,    0,   1,   0,
        1,   0,    0x80, 0xbb, 0,    0,    0,    0x77, 1,   0,   2,
        0,   16,   0,    'd',  'a',  't',  'a',  0xff, 0xff, 0xff, 0xff};
    std::FILE* file = std::fopen(header.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes, 1, sizeof bytes, file);
    std::fclose(file);
  }
  test_support::Process process;
  process.argv = {"/bin/sh", "-c",
                  "(cat \"$0\"; head -c 230400000 /dev/zero) | "
                  "(ulimit -v 163840 && exec \"$1\" check -)",
                  header, BEACONBENCH_BINARY};
  process.deadline = std::chrono::minutes(5);
  const test_support::ProcessResult result = RunProcess(process);
  std::filesystem::remove(header);
  EXPECT_EQ(result.exit_status, 0) << result.errors;
  EXPECT_EQ(result.output, "No PI4 transmission decodes.\n");
  EXPECT_EQ(result.errors, "");
}

}  // namespace
}  // namespace beaconbench
