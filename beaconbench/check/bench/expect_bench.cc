// SPDX-License-Identifier: GPL-3.0-or-later
// How far below the decoder's threshold --expect finds the expected
// message, and how often it finds it where it is not, on minutes of the
// generator's sound made in memory as `beaconbench sound` makes its files
// (the same synthesis, noise and 16-bit rounding):
//
//   expect_bench pi4 SNR FILES     PI4 minutes of random messages at SNR dB
//   expect_bench other SNR FILES   the same, another message expected
//   expect_bench noise FILES [jt4] minutes of noise alone, JT4A expected
//                                  with jt4
//   expect_bench clean MODE SNR FILES
//                                  clean minutes of random messages in
//                                  MODE (pi4, or jt4a to jt4g: JT4's
//                                  transmission alone) at SNR dB, judged
//                                  as with --minute, the drift searched
//
// Prints "present P of FILES, fault F" (F: a fault named where there is
// none); clean also counts each fault named by its name, and gives how
// far the measured rate, spacing and start lay from the plan at most.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "beacon_encoder.h"
#include "beaconbench/beacon/modes.h"
#include "beaconbench/beacon/tones.h"
#include "beaconbench/check/diagnose.h"
#include "beaconbench/check/instrument.h"
#include "beaconbench/check/transmission.h"
#include "beaconbench/sound/minute_plan.h"
#include "beaconbench/sound/noise.h"
#include "beaconbench/sound/synthesis.h"

namespace beaconbench {
namespace {

// The sound's samples as the check reads them from a 16-bit file.
std::vector<float> AsRead(const std::vector<double>& samples) {
  const Pcm16 pcm = ToPcm16(samples);
  std::vector<float> read;
  read.reserve(pcm.samples.size());
  for (const std::int16_t sample : pcm.samples)
    read.push_back(sample / 32768.0f);
  return read;
}

std::string RandomMessage(std::mt19937_64& random) {
  std::string message;
  for (int k = 0; k < PI4_MESSAGE_LENGTH; ++k) {
    message += PI4_SYMBOL_ALPHABET[random() % 38];
  }
  return message;
}

// A message looked for with the default plan, band and tolerance, as
// `check --expect` looks for it.
ExpectRequest PresenceRequest(const std::string& message,
                              Mode mode = Mode::kPi4) {
  ExpectRequest request;
  request.mode = mode;
  request.message = message;
  return request;
}

// files minutes: sent (or noise alone when sent is false), expected
// checked; counts "present" and faults named. Only PI4 is sent.
int Count(bool sent, bool other, double snr_db, int files,
          Mode mode = Mode::kPi4) {
  std::mt19937_64 random(7);
  int present = 0, faults = 0;
  for (int file = 0; file < files; ++file) {
    const std::string message = RandomMessage(random);
    const std::string expect = other ? RandomMessage(random) : message;
    const BuiltExpectation expected =
        BuildExpectation(PresenceRequest(expect, mode));
    std::vector<double> samples(60 * SampleRate, 0.0);
    if (sent) {
      MinuteRequest request;
      const BuiltExpectation sending =
          BuildExpectation(PresenceRequest(message));
      for (const int s : sending.expectation.symbols) {
        request.symbols.push_back(static_cast<std::uint8_t>(s));
      }
      request.tones_hz = expected.tones;
      request.cw = "DL0ABC JO62QM";
      const MinutePlan plan = PlanMinute(request);
      samples = SynthesizeTrack(plan.track, {}, plan.seconds);
    }
    AddNoise(samples, sent ? snr_db : 0, 9000 + file);
    const Diagnosis d =
        CheckExpected(AsRead(samples), SampleRate, expected.expectation);
    present += d.present;
    faults += d.present && d.fault && *d.fault != Fault::kNone;
  }
  std::printf("present %d of %d, fault %d\n", present, files, faults);
  return 0;
}

// A clean minute of the expected symbols at snr_db: PI4's whole minute
// with its CW, JT4's transmission alone, as `sound` makes them.
std::vector<float> CleanSound(const BuiltExpectation& expected, Mode mode,
                              double snr_db, std::uint64_t seed) {
  MinuteRequest request;
  request.mode = mode;
  for (const int s : expected.expectation.symbols) {
    request.symbols.push_back(static_cast<std::uint8_t>(s));
  }
  request.tones_hz = expected.tones;
  request.sequence = mode == Mode::kPi4;
  request.cw = "DL0ABC JO62QM";
  std::vector<double> samples =
      SynthesizeTrack(PlanMinute(request).track, {}, 60);
  AddNoise(samples, snr_db, seed);
  return AsRead(samples);
}

// The furthest the measurements of clean minutes lay from the plan:
// what each fault's rule must allow for.
struct Furthest {
  double rate = 0, spacing = 0;  // shares off, where measured
  double start_s = 0;

  void Add(const Diagnosis& d, const SymbolGrid& plan) {
    const Measurement& m = d.measurement;
    if (m.symbol_rate_baud != 0) {
      rate = std::max(rate, std::abs(m.symbol_rate_baud * plan.symbol_s - 1));
    }
    const double spaced = (plan.tones_hz[3] - plan.tones_hz[0]) / 3;
    if (m.spacing_hz != 0) {
      spacing = std::max(spacing, std::abs(m.spacing_hz / spaced - 1));
    }
    start_s = std::max(start_s, std::abs(m.grid.start_s - plan.start_s));
  }
};

// The clean minutes of `mode` ("pi4", "jt4a" to "jt4g"), each of a
// random message expected as --minute expects it: every fault named is
// false, counted by its name; and how far the measurements lay off.
int CountClean(std::string_view mode_name, double snr_db, int files) {
  const bool jt4 = mode_name.size() == 4 && mode_name.substr(0, 3) == "jt4";
  if (mode_name != "pi4" &&
      !(jt4 && mode_name[3] >= 'a' && mode_name[3] <= 'g')) {
    std::fprintf(stderr, "expect_bench: no mode %.*s\n",
                 static_cast<int>(mode_name.size()), mode_name.data());
    return 2;
  }
  std::mt19937_64 random(11);
  int present = 0, faults = 0;
  std::map<std::string_view, int> named;
  Furthest furthest;
  for (int file = 0; file < files; ++file) {
    ExpectRequest expect =
        PresenceRequest(RandomMessage(random), jt4 ? Mode::kJt4 : Mode::kPi4);
    expect.submode = jt4 ? static_cast<char>(std::toupper(mode_name[3])) : 'A';
    expect.minute = true;
    const BuiltExpectation expected = BuildExpectation(expect);
    const Diagnosis d =
        CheckExpected(CleanSound(expected, expect.mode, snr_db, 5000 + file),
                      SampleRate, expected.expectation);
    present += d.present;
    faults += !d.faults.empty();
    for (const Fault fault : d.faults) ++named[FaultName(fault)];
    if (d.present) furthest.Add(d, expected.expectation.grid);
  }
  std::printf("present %d of %d, fault %d", present, files, faults);
  for (const auto& [name, count] : named) {
    std::printf(", %.*s %d", static_cast<int>(name.size()), name.data(), count);
  }
  std::printf("; furthest off: rate %.2f %%, spacing %.2f %%, start %.3f s\n",
              100 * furthest.rate, 100 * furthest.spacing, furthest.start_s);
  return 0;
}

}  // namespace
}  // namespace beaconbench

int main(int argc, char** argv) {
  const std::vector<std::string_view> words(argv + 1, argv + argc);
  if (words.size() == 3 && (words[0] == "pi4" || words[0] == "other")) {
    return beaconbench::Count(true, words[0] == "other", std::atof(argv[2]),
                              std::atoi(argv[3]));
  }
  if ((words.size() == 2 || (words.size() == 3 && words[2] == "jt4")) &&
      words[0] == "noise") {
    return beaconbench::Count(
        false, false, 0, std::atoi(argv[2]),
        words.size() == 3 ? beaconbench::Mode::kJt4 : beaconbench::Mode::kPi4);
  }
  if (words.size() == 4 && words[0] == "clean") {
    return beaconbench::CountClean(words[1], std::atof(argv[3]),
                                   std::atoi(argv[4]));
  }
  std::fputs(
      "Usage: expect_bench pi4 SNR FILES | other SNR FILES | "
      "noise FILES [jt4] | clean MODE SNR FILES\n",
      stderr);
  return 2;
}
