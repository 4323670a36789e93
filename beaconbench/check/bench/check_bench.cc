// SPDX-License-Identifier: GPL-3.0-or-later
// Counts of the check's decodes on many minutes of the generator's sound,
// made in memory exactly as `beaconbench sound` makes its files (the same
// synthesis, noise and 16-bit rounding), so that hundreds of them take
// seconds:
//
//   check_bench pi4 SNR FILES [DRIFT]
//                               PI4 minutes at SNR dB, random messages,
//                               drifting DRIFT Hz a minute (0)
//   check_bench noise FILES     minutes of noise alone
//   check_bench cw SNR FILES    the CW identification of PI4 minutes at
//                               SNR dB (or of noise alone, with "noise"
//                               for SNR)
//   check_bench average SNR MINUTES FILES
//                               recordings of MINUTES PI4 minutes of one
//                               random message at SNR dB (or noise alone),
//                               their minutes' soft symbols summed
//                               (SymbolAverage), as check --average does
//
// Prints "decoded D of FILES, false F" (a false decode being any other
// message than the one sent, or any CW text but the one sent).
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "beacon_encoder.h"
#include "beaconbench/beacon/modes.h"
#include "beaconbench/beacon/symbols.h"
#include "beaconbench/beacon/tones.h"
#include "beaconbench/check/average.h"
#include "beaconbench/check/cw_read.h"
#include "beaconbench/check/decode.h"
#include "beaconbench/sound/minute_plan.h"
#include "beaconbench/sound/noise.h"
#include "beaconbench/sound/synthesis.h"

namespace beaconbench {
namespace {

// The sound's samples as the check reads them from a 16-bit file.
Recording AsRead(const std::vector<double>& samples) {
  const Pcm16 pcm = ToPcm16(samples);
  Recording recording;
  recording.samples.reserve(pcm.samples.size());
  for (const std::int16_t sample : pcm.samples) {
    recording.samples.push_back(sample / 32768.0f);
  }
  return recording;
}

std::string RandomMessage(std::mt19937_64& random) {
  std::string message;
  for (int k = 0; k < PI4_MESSAGE_LENGTH; ++k) {
    message += PI4_SYMBOL_ALPHABET[random() % 38];
  }
  return message;
}

int Pi4(double snr_db, int files, double drift_hz_per_minute) {
  const ModeShape shape = ShapeOf(Mode::kPi4, 'A');
  const BeaconTones tones = PlanBeaconTones({});
  std::mt19937_64 random(1);
  int decoded = 0, wrong = 0;
  for (int file = 0; file < files; ++file) {
    const std::string message = RandomMessage(random);
    const BeaconSymbols encoded = EncodeBeacon(Mode::kPi4, message);
    MinuteRequest request;
    request.symbols = encoded.symbols;
    request.tones_hz = tones.hz;
    request.cw = "DL0ABC JO62QM";
    const MinutePlan plan = PlanMinute(request);
    std::vector<double> samples =
        SynthesizeTrack(plan.track, {0, drift_hz_per_minute}, plan.seconds);
    AddNoise(samples, snr_db, 1000 + file);
    for (const Transmission& found :
         DecodeRecording(AsRead(samples), shape, SearchRange{})) {
      if (found.message == encoded.sent_as) {
        ++decoded;
      } else {
        ++wrong;
      }
    }
  }
  std::printf("decoded %d of %d, false %d\n", decoded, files, wrong);
  return 0;
}

int Noise(int files) {
  const ModeShape shape = ShapeOf(Mode::kPi4, 'A');
  int wrong = 0;
  for (int file = 0; file < files; ++file) {
    std::vector<double> samples(60 * SampleRate, 0.0);
    AddNoise(samples, 0, 5000 + file);
    wrong += static_cast<int>(
        DecodeRecording(AsRead(samples), shape, SearchRange{}).size());
  }
  std::printf("decoded 0 of %d, false %d\n", files, wrong);
  return 0;
}

int Cw(std::string_view snr, int files) {
  const bool noise_alone = snr == "noise";
  const std::string sent = "DL0ABC JO62QM";
  const BeaconTones tones = PlanBeaconTones({});
  const double data_s = PI4_SYMBOL_COUNT * SymbolSeconds(Mode::kPi4);
  int read = 0, wrong = 0;
  for (int file = 0; file < files; ++file) {
    std::vector<double> samples(60 * SampleRate, 0.0);
    if (!noise_alone) {
      MinuteRequest request;
      request.symbols = EncodeBeacon(Mode::kPi4, "DL0ABC").symbols;
      request.tones_hz = tones.hz;
      request.cw = sent;
      const MinutePlan plan = PlanMinute(request);
      samples = SynthesizeTrack(plan.track, {}, plan.seconds);
    }
    AddNoise(samples, noise_alone ? 0 : std::atof(snr.data()), 1000 + file);
    const CwReading cw = ReadCw(AsRead(samples).samples, SampleRate, 0, data_s);
    if (cw.text && *cw.text == sent) {
      ++read;
    } else if (cw.text) {
      ++wrong;
    }
  }
  std::printf("decoded %d of %d, false %d\n", read, files, wrong);
  return 0;
}

}  // namespace
int Average(std::string_view snr, int minutes, int files) {
  const ModeShape shape = ShapeOf(Mode::kPi4, 'A');
  const BeaconTones tones = PlanBeaconTones({});
  const bool noise = snr == "noise";
  const double snr_db = noise ? 0 : std::atof(std::string(snr).c_str());
  std::mt19937_64 random(3);
  int decoded = 0, wrong = 0, single = 0;
  for (int file = 0; file < files; ++file) {
    const std::string message = RandomMessage(random);
    const BeaconSymbols encoded = EncodeBeacon(Mode::kPi4, message);
    MinuteRequest request;
    request.symbols = encoded.symbols;
    request.tones_hz = tones.hz;
    request.cw = "DL0ABC JO62QM";
    const MinutePlan plan = PlanMinute(request);
    SymbolAverage average(shape);
    for (int minute = 0; minute < minutes; ++minute) {
      std::vector<double> samples =
          noise ? std::vector<double>(plan.seconds * SampleRate, 0.0)
                : SynthesizeTrack(plan.track, {}, plan.seconds);
      if (noise) {
        AddNoise(samples, 0, 5000 + file * 100 + minute);
      } else {
        AddNoise(samples, snr_db, 5000 + file * 100 + minute);
      }
      const Recording recording = AsRead(samples);
      for (const Transmission& found :
           DecodeRecording(recording, shape, SearchRange{})) {
        single += found.message == encoded.sent_as;
      }
      average.Add(MinuteCandidates(recording, shape, SearchRange{}, 0));
    }
    bool right = false;
    for (const SymbolAverage::Averaged& a : average.Decode()) {
      if (!noise && a.transmission.message == encoded.sent_as) {
        right = true;
      } else {
        ++wrong;
      }
    }
    decoded += right;
  }
  std::printf("decoded %d of %d (single minutes %d of %d), false %d\n",
              decoded, files, single, files * minutes, wrong);
  return 0;
}

}  // namespace beaconbench

int main(int argc, char** argv) {
  const std::vector<std::string_view> words(argv + 1, argv + argc);
  if ((words.size() == 3 || words.size() == 4) && words[0] == "pi4") {
    return beaconbench::Pi4(std::atof(argv[2]), std::atoi(argv[3]),
                            argc > 4 ? std::atof(argv[4]) : 0);
  }
  if (words.size() == 3 && words[0] == "cw") {
    return beaconbench::Cw(words[1], std::atoi(argv[3]));
  }
  if (words.size() == 4 && words[0] == "average") {
    return beaconbench::Average(words[1], std::atoi(argv[3]),
                                std::atoi(argv[4]));
  }
  if (words.size() == 2 && words[0] == "noise") {
    return beaconbench::Noise(std::atoi(argv[2]));
  }
  std::fputs(
      "Usage: check_bench pi4 SNR FILES [DRIFT] | noise FILES |\n"
      "       cw SNR|noise FILES | average SNR|noise MINUTES FILES\n",
      stderr);
  return 2;
}
