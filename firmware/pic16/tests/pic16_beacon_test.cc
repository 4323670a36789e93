// SPDX-License-Identifier: GPL-3.0-or-later
// The PIC16F628A beacon as a builder makes it, for several messages and
// tone plans: talvor's and corvane's files assembled, a minute and more
// run in gpsim with a GPS as stimulus, and the DDS's trace heard by
// beaconbench sound and decoded by beaconbench check. Each symbol's load
// is checked against the two include files, and every change of the DDS
// is timed against the minute beaconbench plans.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "beaconbench/beacon/symbols.h"
#include "beaconbench/beacon/tones.h"
#include "beaconbench/sound/dds_trace_sound.h"
#include "beaconbench/sound/minute_plan.h"
#include "firmware/sim/dds_trace.h"
#include "firmware/sim/tests/minute_changes.h"
#include "shared/testing/run_process.h"

namespace {

namespace fs = std::filesystem;

constexpr double kSymbolSeconds = 1.0 / 6;
constexpr int kSymbols = 146;
constexpr double kTolerance = 1e-3;  // every change within 1 ms

struct BeaconCase {
  const char* name;
  std::string message;  // as check prints it
  std::string cw;
  std::vector<std::string> tones;  // corvane's options, for sound too
  double reference_hz;
  std::vector<std::string> simulate;  // pic16_simulate's options
  double minute_s = 0;  // when the minute starts, from the first pulse
};

void PrintTo(const BeaconCase& c, std::ostream* out) { *out << c.name; }

const BeaconCase kCases[] = {
    {"pi4_test_432",
     "PI4 TEST",
     "PI4TEST JO65",
     {"--fout", "432.4", "--mult", "16", "--fref", "125", "--mode", "PI4"},
     1270,
     {}},
    // Other tones in the reverse configuration, a crystal 100 ppm fast
    // and a lost GPS pulse, which the timer bridges.
    {"reverse_432_fast_crystal_lost_pulse",
     "DL0XYZ/B",
     "DL0XYZ JN58",
     {"--config", "reverse", "--fout", "432.4", "--mult", "4", "--fref", "10",
      "--mode", "PI4", "--ref-tone", "1000", "--up-tone", "600", "--down-tone",
      "900"},
     1000,
     {"--crystal-ppm", "100", "--lose-pulse", "10"}},
    {"direct_10368_slow_crystal",
     "G4ABC",
     "G4ABC IO91",
     {"--fout", "10368.9", "--mult", "384", "--fref", "125", "--mode", "PI4"},
     1270,
     {"--crystal-ppm", "-100"}},
    // The GPS from second 40, and in every second two false times of
    // second 59 (a void fix, a wrong checksum): the minute starts 20 s on.
    {"gps_from_second_40_false_times",
     "OH2XYZ",
     "OH2XYZ KP20",
     {"--fout", "144.491", "--mult", "4", "--fref", "125", "--mode", "PI4"},
     1270,
     {"--first-second", "40", "--false-sentences", "--seconds", "82"},
     20},
};

std::string ReadText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// corvane's options in beaconbench's terms, for the plan of the minute.
beaconbench::DdsChoice DdsOf(const std::vector<std::string>& corvane) {
  beaconbench::DdsChoice dds;
  for (std::size_t k = 0; k + 1 < corvane.size(); k += 2) {
    const std::string& name = corvane[k];
    const std::string& value = corvane[k + 1];
    if (name == "--fout") dds.fout_mhz = value;
    if (name == "--mult") dds.mult = value;
    if (name == "--fref") dds.fref_mhz = value;
    if (name == "--config" && value == "reverse") {
      dds.config = corvane::DdsConfig::kReverse;
    }
    if (name == "--ref-tone") dds.tones.ref_tone = value;
    if (name == "--up-tone") dds.tones.up_tone = value;
    if (name == "--down-tone") dds.tones.down_tone = value;
  }
  return dds;
}

// The bytes of the "de" lines of an include file, in order.
std::vector<unsigned> DeBytes(const std::string& text) {
  std::vector<unsigned> bytes;
  std::istringstream lines(text);
  std::string line;
  const std::regex cell("0x([0-9A-F]{2})");
  while (std::getline(lines, line)) {
    if (line.rfind("    de  ", 0) != 0) continue;
    for (std::sregex_iterator m(line.begin(), line.end(), cell), end; m != end;
         ++m) {
      bytes.push_back(std::stoul((*m)[1], nullptr, 16));
    }
  }
  return bytes;
}

class Pic16Beacon : public testing::TestWithParam<BeaconCase> {
 protected:
  void SetUp() override {
    char name[] = "/tmp/pic16_beacon_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder_ = name;
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Runs a program in the case's folder; it must exit with 0.
  test_support::ProcessResult Run(std::vector<std::string> argv) {
    test_support::Process process;
    process.argv = std::move(argv);
    process.folder = folder_;
    test_support::ProcessResult result = test_support::RunProcess(process);
    EXPECT_EQ(result.exit_status, 0)
        << process.argv[0] << ": " << result.output << result.errors;
    return result;
  }

  std::vector<dds_load> Trace() {
    std::vector<dds_load> loads;
    std::istringstream lines(ReadText(folder_ / "trace.txt"));
    std::string line;
    while (std::getline(lines, line)) {
      dds_load load;
      const int read = dds_trace_read_line(line.c_str(), &load);
      EXPECT_GE(read, 0) << line;
      if (read == 1) loads.push_back(load);
    }
    return loads;
  }

  fs::path folder_;
};

TEST_P(Pic16Beacon, SendsItsIncludeFilesAsTheMinuteCheckDecodes) {
  if (std::string(GPSIM).empty()) GTEST_SKIP() << "gpsim is not installed";
  const BeaconCase& c = GetParam();

  // As a builder does it: talvor, corvane, the CW text, assemble.
  Run({TALVOR, "--output", "PI4SYMBS.INC", c.message});
  std::vector<std::string> corvane = {CORVANE, "--print",  "--format",
                                      "asm",   "--output", "FREQDATA.INC"};
  corvane.insert(corvane.end(), c.tones.begin(), c.tones.end());
  Run(corvane);
  std::ofstream(folder_ / "CWIDENT.INC", std::ios::binary)
      << "        de      \"" << c.cw << "\"\r\n";
  Run({"/bin/sh", ASSEMBLE_SH, folder_.string()});

  std::vector<std::string> simulate = {PIC16_SIMULATE};
  simulate.insert(simulate.end(), c.simulate.begin(), c.simulate.end());
  simulate.insert(simulate.end(), {"beacon.cod", "trace.txt"});
  Run(simulate);
  std::vector<std::string> sound = {BEACONBENCH,   "sound",
                                    "--dds-trace", "trace.txt",
                                    "--dt",        std::to_string(-c.minute_s),
                                    "-o",          "minute.wav"};
  sound.insert(sound.end(), c.tones.begin(), c.tones.end());
  Run(sound);
  const std::string report = Run({BEACONBENCH, "check", "--minute", "--expect",
                                  c.message, "minute.wav"})
                                 .output;

  // The decode at DT 0, the CW read back, the carrier, no fault.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(
      report, m,
      std::regex("^ *-?[0-9]+ +(-?[0-9.]+) +[0-9.]+ +PI4 +([^\n]*)\n")))
      << report;
  EXPECT_LE(std::fabs(std::stod(m[1])), 0.01) << report;
  EXPECT_EQ(m[2], c.message) << report;
  EXPECT_NE(report.find("\nCW " + c.cw + "\n"), std::string::npos) << report;
  const std::string listing = ReadText(folder_ / "FREQDATA.INC");
  std::smatch resolution;
  ASSERT_TRUE(std::regex_search(listing, resolution,
                                std::regex("; Resolution  ([0-9.]+)Hz")));
  ASSERT_TRUE(
      std::regex_search(report, m, std::regex("\nCarrier ([0-9.]+) Hz\n")))
      << report;
  EXPECT_LE(std::fabs(std::stod(m[1]) - c.reference_hz),
            std::stod(resolution[1]) + 0.1)
      << report;
  EXPECT_NE(report.find("\nExpected " + c.message + ": present at "),
            std::string::npos)
      << report;
  EXPECT_TRUE(
      std::regex_search(report, std::regex(" dB, 0 of 146 symbols wrong\n")))
      << report;
  // The CW as a receiver hears it well over its noise, at -10 dB. The 10
  // GHz beacon's DDS steps put its CW tones 402.3 Hz apart, which turns
  // each tone's phase at every key change: its tones were measured 0.5 Hz
  // off, and "G4ABC IO91" read "G4ABCEIO91".
  std::vector<std::string> noisy = sound;
  std::replace(noisy.begin(), noisy.end(), std::string("minute.wav"),
               std::string("noisy.wav"));
  noisy.insert(noisy.end(), {"--snr", "-10", "--seed", "1"});
  Run(noisy);
  const std::string noisy_report = Run({BEACONBENCH, "check", "--minute",
                                        "--expect", c.message, "noisy.wav"})
                                       .output;
  EXPECT_NE(noisy_report.find("\nCW " + c.cw + "\n"), std::string::npos)
      << noisy_report;

  // Each symbol's load: its time and the word its symbol names.
  const std::vector<unsigned> symbol_bytes =
      DeBytes(ReadText(folder_ / "PI4SYMBS.INC"));
  const std::vector<unsigned> word_bytes = DeBytes(listing);
  ASSERT_EQ(symbol_bytes.size(), 37u);
  ASSERT_EQ(word_bytes.size(), 32u);
  auto word_of = [&](int tone) {
    std::uint32_t word = 0;
    for (int k = 0; k < 4; ++k) word = word << 8 | word_bytes[4 * tone + k];
    return word;
  };
  const std::vector<dds_load> loads = Trace();
  std::vector<dds_load> data;
  for (dds_load load : loads) {
    load.seconds -= c.minute_s;  // from the minute's start
    if (load.seconds > -kTolerance && load.seconds < 24.5) data.push_back(load);
  }
  ASSERT_EQ(data.size(), kSymbols + 1u) << "a load for each symbol, then off";
  double worst = 0;
  for (int k = 0; k <= kSymbols; ++k) {
    const double error = data[k].seconds - k * kSymbolSeconds;
    worst = std::max(worst, std::fabs(error));
    EXPECT_LE(std::fabs(error), kTolerance) << "symbol " << k;
    if (k == kSymbols) {
      EXPECT_EQ(data[k].control, DDS_POWER_DOWN) << "off after the symbols";
      break;
    }
    const int symbol = (symbol_bytes[k / 4] >> (6 - 2 * (k % 4))) & 3;
    EXPECT_EQ(data[k].word, word_of(symbol)) << "symbol " << k;
    EXPECT_EQ(data[k].control, 0) << "symbol " << k;
  }
  std::cout << c.name << ": worst symbol change " << worst * 1e6
            << " us from its ideal time\n";

  // The CW from second 25, the carrier's end at 59.5 s, the next minute.
  auto first_from = [&](double seconds) {
    for (dds_load load : loads) {
      load.seconds -= c.minute_s;
      if (load.seconds > seconds - kTolerance) return load;
    }
    return dds_load{};
  };
  const dds_load cw = first_from(24.5);
  EXPECT_NEAR(cw.seconds, 25, kTolerance);
  EXPECT_EQ(cw.word, word_of(6)) << "the CW begins key down";
  const dds_load end = first_from(59.4);
  EXPECT_NEAR(end.seconds, 59.5, kTolerance);
  EXPECT_EQ(end.control, DDS_POWER_DOWN);
  const dds_load next = first_from(59.9);
  EXPECT_NEAR(next.seconds, 60, kTolerance);
  EXPECT_EQ(next.word, word_of(symbol_bytes[0] >> 6)) << "the next minute";
  // Every change of the minute, tones and silences, against the minute
  // beaconbench plans for the message, the CW and the tones: each at its
  // time within 1 ms, at its tone within the plan's resolution.
  const beaconbench::DdsChoice choice = DdsOf(c.tones);
  const beaconbench::DdsPlan dds = beaconbench::PlanDds(choice);
  ASSERT_EQ(dds.error, "");
  const beaconbench::MinutePlan minute = beaconbench::PlanMinute(
      {.mode = beaconbench::Mode::kPi4,
       .symbols = beaconbench::EncodeBeacon(beaconbench::Mode::kPi4, c.message)
                      .symbols,
       .tones_hz = beaconbench::PlanBeaconTones(choice.tones).hz,
       .sequence = true,
       .cw = c.cw});
  std::vector<dds_load> in_minute;
  for (dds_load load : loads) {
    load.seconds -= c.minute_s;
    if (load.seconds > -kTolerance) in_minute.push_back(load);
  }
  const std::vector<beaconbench::Change> ideal =
      beaconbench::IdealChanges(minute);
  const std::vector<beaconbench::Change> sent =
      beaconbench::TraceChanges(in_minute, dds);
  ASSERT_EQ(sent.size(), ideal.size());
  double worst_change = 0;
  for (std::size_t k = 0; k < ideal.size(); ++k) {
    EXPECT_NEAR(sent[k].seconds, ideal[k].seconds, kTolerance)
        << "change " << k;
    EXPECT_EQ(sent[k].on, ideal[k].on) << "change " << k;
    EXPECT_NEAR(sent[k].hz, ideal[k].hz, std::stod(resolution[1]) + 0.05)
        << "change " << k;
    worst_change =
        std::max(worst_change, std::fabs(sent[k].seconds - ideal[k].seconds));
  }
  std::cout << c.name << ": " << ideal.size() << " changes, the worst "
            << worst_change * 1e6 << " us from its time\n";
}

INSTANTIATE_TEST_SUITE_P(Cases, Pic16Beacon, testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
