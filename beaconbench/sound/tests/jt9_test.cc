// SPDX-License-Identifier: GPL-3.0-or-later
// beaconbench's JT4 sound decoded by a decoder nobody here wrote: WSJT-X's
// jt9, from Debian's wsjtx, run as a black box. It must find the message
// at the frequency of tone 0 and the time the tone plan and the minute
// imply.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "shared/testing/jt4code.h"
#include "shared/testing/run_process.h"

namespace beaconbench {
namespace {

namespace fs = std::filesystem;

constexpr char Message[] = "CQ DL0ABC JO62";
// corvane's centre of the four JT4 tones.
constexpr double Centre = 11025.0 / 1024 * 118;

struct Jt4Case {
  const char* name;
  char submode;
  int spacing_units;  // of 4.375 Hz
  const char* snr;    // "" for a clean sound
};

void PrintTo(const Jt4Case& c, std::ostream* os) { *os << c.name; }

// One line of jt9's report: "0000 -13 -0.1 1000 $* CQ DL0ABC JO62 ...".
struct Jt9Decode {
  int snr_db = 0;
  double dt_s = 0;
  double freq_hz = 0;
  std::string rest;  // the flags and the message
};

std::vector<Jt9Decode> ReadJt9Report(const std::string& report) {
  std::vector<Jt9Decode> decodes;
  std::istringstream lines(report);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.starts_with("<DecodeFinished>")) continue;
    std::istringstream words(line);
    std::string time;
    Jt9Decode decode;
    if (words >> time >> decode.snr_db >> decode.dt_s >> decode.freq_hz) {
      std::getline(words, decode.rest);
      decodes.push_back(decode);
    }
  }
  return decodes;
}

class Jt9Test : public testing::TestWithParam<Jt4Case> {};

TEST_P(Jt9Test, DecodesTheMessageAtToneZeroAndTheMinutesTime) {
  const Jt4Case& c = GetParam();
  const std::string missing = test_support::WsjtxToolMissing(JT9_BINARY, "jt9");
  ASSERT_TRUE(missing.empty()) << missing;
  const fs::path folder =
      fs::path(testing::TempDir()) /
      ("beaconbench_jt9_" + std::to_string(::getpid()) + "_" + c.name);
  fs::remove_all(folder);
  fs::create_directories(folder);

  std::vector<std::string> sound = {
      BEACONBENCH_BINARY,        "sound", "--mode", "jt4", "--submode",
      std::string(1, c.submode), "-o",    "jt4.wav"};
  if (*c.snr != '\0') {
    sound.insert(sound.end(), {"--snr", c.snr, "--seed", "1"});
  }
  sound.push_back(Message);
  test_support::Process make;
  make.argv = sound;
  make.folder = folder;
  const test_support::ProcessResult made = test_support::RunProcess(make);
  ASSERT_EQ(made.exit_status, 0) << made.errors;

  // jt9 looks within -F of -f; it is given the band's middle, not the
  // answer, and keeps its files in the folder.
  const double tone0 = Centre - 1.5 * c.spacing_units * 4.375;
  test_support::Process decode;
  decode.argv = {JT9_BINARY, "-4",
                 "-b",       std::string(1, c.submode),
                 "-d",       "3",
                 "-f",       std::to_string(std::lround(Centre)),
                 "-F",       "500",
                 "-a",       folder.string(),
                 "-t",       folder.string(),
                 "jt4.wav"};
  decode.folder = folder;
  const test_support::ProcessResult decoded = test_support::RunProcess(decode);
  ASSERT_EQ(decoded.exit_status, 0) << decoded.errors;
  const std::vector<Jt9Decode> decodes = ReadJt9Report(decoded.output);
  ASSERT_EQ(decodes.size(), 1u) << decoded.output;
  const Jt9Decode& d = decodes.front();
  EXPECT_NE(d.rest.find(Message), std::string::npos) << decoded.output;
  // jt9 reports whole hertz, and DT in tenths from second 1 of the minute,
  // where the transmission starts. Its frequency is as fine as that in A
  // only; in the wide submodes it is a few hertz off tone 0 (in G up to
  // 29 Hz on shifted sounds), so a quarter of the spacing is allowed,
  // which still tells a plan off by a tone. sound_test.cc measures the
  // tones themselves to 0.1 Hz.
  const double spacing = c.spacing_units * 4.375;
  EXPECT_NEAR(d.freq_hz, tone0, std::max(1.0, spacing / 4)) << decoded.output;
  EXPECT_NEAR(d.dt_s, 0.0, 0.15) << decoded.output;
  fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(
    Submodes, Jt9Test,
    testing::Values(Jt4Case{"A", 'A', 1, ""}, Jt4Case{"D", 'D', 9, ""},
                    Jt4Case{"G", 'G', 72, ""},
                    Jt4Case{"A_at_minus_15_dB", 'A', 1, "-15"},
                    Jt4Case{"D_at_minus_15_dB", 'D', 9, "-15"},
                    Jt4Case{"G_at_minus_15_dB", 'G', 72, "-15"}),
    [](const testing::TestParamInfo<Jt4Case>& info) {
      return std::string(info.param.name);
    });

}  // namespace
}  // namespace beaconbench
