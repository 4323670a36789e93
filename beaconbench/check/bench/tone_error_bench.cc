// SPDX-License-Identifier: GPL-3.0-or-later
// What an error in the data tones costs the receiver: the SNR at which
// the check first decodes a transmission, with the tones where the tone
// plan puts them and with each tone moved, measured on the same messages
// and the same noise so that only the error differs.
//
//   tone_error_bench MODE FILES ERROR_HZ...
//
// MODE is pi4 or jt4a to jt4g. Each error e moves data tones 0 and 2 up
// by e Hz and tones 1 and 3 down by e Hz: every tone e Hz from where the
// others put it, the worst a DDS's rounding can do with errors of at most
// e (a shift common to all four tones is only a tuning offset, which the
// search takes out). For each file (a random message and its own noise)
// the threshold is found by bisection to 1/16 dB: the lowest SNR at
// which the sent message decodes. Prints, for each error, the median over
// the files of the threshold's rise against the tones without error.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "beacon_encoder.h"
#include "beaconbench/check/decode.h"
#include "beaconbench/beacon/modes.h"
#include "beaconbench/beacon/symbols.h"
#include "beaconbench/beacon/tones.h"
#include "beaconbench/sound/minute_plan.h"
#include "beaconbench/sound/noise.h"
#include "beaconbench/sound/synthesis.h"

namespace beaconbench {
namespace {

struct Bench {
  Mode mode = Mode::kPi4;
  char submode = 'A';
};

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

// PI4: eight characters of its alphabet; JT4: 13 characters of free text.
std::string RandomMessage(Mode mode, std::mt19937_64& random) {
  const std::string_view alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const int length = mode == Mode::kPi4 ? PI4_MESSAGE_LENGTH : 13;
  std::string message;
  for (int k = 0; k < length; ++k) {
    message += alphabet[random() % alphabet.size()];
  }
  return message;
}

// The data transmission alone, its tones moved by +e, -e, +e, -e.
std::vector<double> MovedSound(const Bench& bench,
                                 const BeaconSymbols& encoded,
                                 double error_hz) {
  ToneChoice choice;
  choice.mode = bench.mode;
  choice.submode = bench.submode;
  MinuteRequest request;
  request.mode = bench.mode;
  request.symbols = encoded.symbols;
  request.tones_hz = PlanBeaconTones(choice).hz;
  for (int k = 0; k < 4; ++k) {
    request.tones_hz[k] += k % 2 == 0 ? error_hz : -error_hz;
  }
  request.sequence = false;
  request.dt_s = 1;  // a second of silence after the last symbol
  const MinutePlan plan = PlanMinute(request);
  return SynthesizeTrack(plan.track, {}, plan.seconds);
}

bool Decodes(const Bench& bench, const std::vector<double>& clean,
             const std::string& sent_as, double snr_db, std::uint64_t seed) {
  std::vector<double> samples = clean;
  AddNoise(samples, snr_db, seed);
  const ModeShape shape = ShapeOf(bench.mode, bench.submode);
  // Around the tones and the start the sound has, as a user who knows the
  // beacon's frequency would set the search; the decoder's own search is
  // not what is measured.
  ToneChoice choice;
  choice.mode = bench.mode;
  choice.submode = bench.submode;
  const double tone0 = PlanBeaconTones(choice).hz[0];
  SearchRange range;
  range.min_hz = tone0 - 60;
  range.max_hz = tone0 + 60;
  range.earliest_seconds = TransmissionStart(bench.mode) - 1;
  range.latest_seconds = TransmissionStart(bench.mode) + 1;
  for (const Transmission& found :
       DecodeRecording(AsRead(samples), shape, range)) {
    if (found.message == sent_as) return true;
  }
  return false;
}

// The lowest SNR, to 1/16 dB, at which the file decodes, between low_db
// (assumed not to decode) and high_db (assumed to decode).
double Threshold(const Bench& bench, const std::vector<double>& clean,
                 const std::string& sent_as, std::uint64_t seed) {
  double low_db = -34, high_db = -14;
  while (high_db - low_db > 1.0 / 16) {
    const double middle = (low_db + high_db) / 2;
    (Decodes(bench, clean, sent_as, middle, seed) ? high_db : low_db) = middle;
  }
  return high_db;
}

double Median(std::vector<double> values) {
  std::ranges::sort(values);
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int Run(const Bench& bench, int files, std::span<const double> errors_hz) {
  std::mt19937_64 random(11);
  std::vector<std::vector<double>> rises(errors_hz.size());
  std::vector<double> thresholds;
  for (int file = 0; file < files; ++file) {
    const BeaconSymbols encoded =
        EncodeBeacon(bench.mode, RandomMessage(bench.mode, random));
    const std::uint64_t seed = 4000 + static_cast<std::uint64_t>(file);
    const double base =
        Threshold(bench, MovedSound(bench, encoded, 0), encoded.sent_as, seed);
    thresholds.push_back(base);
    for (std::size_t k = 0; k < errors_hz.size(); ++k) {
      rises[k].push_back(Threshold(bench,
                                   MovedSound(bench, encoded, errors_hz[k]),
                                   encoded.sent_as, seed) -
                         base);
    }
  }
  std::printf("threshold without error: median %.2f dB SNR (%d files)\n",
              Median(thresholds), files);
  for (std::size_t k = 0; k < errors_hz.size(); ++k) {
    std::printf("error %6.3f Hz: median rise %5.2f dB\n", errors_hz[k],
                Median(rises[k]));
  }
  return 0;
}

}  // namespace
}  // namespace beaconbench

int main(int argc, char** argv) {
  using beaconbench::Bench;
  using beaconbench::Mode;
  const std::string_view name = argc > 1 ? argv[1] : "";
  Bench bench;
  bool known = name == "pi4";
  if (name.size() == 4 && name.starts_with("jt4") && name[3] >= 'a' &&
      name[3] <= 'g') {
    bench = {Mode::kJt4, static_cast<char>(name[3] - 'a' + 'A')};
    known = true;
  }
  if (!known || argc < 4) {
    std::fputs("Usage: tone_error_bench pi4|jt4a..jt4g FILES ERROR_HZ...\n",
               stderr);
    return 2;
  }
  std::vector<double> errors;
  for (int k = 3; k < argc; ++k) errors.push_back(std::atof(argv[k]));
  return beaconbench::Run(bench, std::atoi(argv[2]), errors);
}
