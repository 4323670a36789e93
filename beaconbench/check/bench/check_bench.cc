// SPDX-License-Identifier: GPL-3.0-or-later
// Counts of the check's decodes on many minutes of the generator's sound,
// made in memory exactly as `beaconbench sound` makes its files (the same
// synthesis, noise and 16-bit rounding), so that hundreds of them take
// seconds:
//
//   check_bench pi4|jt4 SNR FILES [DRIFT [DT]]
//                               PI4 minutes (or JT4A transmissions) at
//                               SNR dB, random messages, drifting DRIFT
//                               Hz a minute (0), starting DT seconds late
//                               (0; early when negative, cut by the
//                               file's start)
//   check_bench faulty SNR FILES [MINUTES]
//                               faulty PI4 beacons' minutes at SNR dB
//                               (none for "clean"), each of FILES random
//                               messages sent with each fault of
//                               ApplySymbolFault's, on time and 3 s
//                               early; a false decode is any but the
//                               message; with MINUTES, that many minutes
//                               of each summed (SymbolAverage)
//   check_bench noise FILES [jt4]
//                               minutes of noise alone, searched for PI4
//                               (or JT4A)
//   check_bench cw SNR FILES WPM [pi4|jt4] [DRIFT] [FIRST]
//                               the CW identification at WPM words per
//                               minute of PI4 (or JT4) minutes at SNR dB,
//                               drifting DRIFT Hz a minute (0), files
//                               FIRST (0) on, read as check reads it;
//                               each text read, right or wrong, and its
//                               posterior on stderr; for SNR "noise"
//                               (noise alone), "tone" (noise and a steady
//                               tone on the key-down tone) or
//                               "interferer:SNR" (the minute and a steady
//                               1200 Hz tone as strong as the beacon)
//   check_bench average SNR MINUTES FILES [alternate|gaps]
//                               recordings of MINUTES PI4 minutes of one
//                               random message at SNR dB (or noise alone),
//                               their minutes' soft symbols summed
//                               (SymbolAverage), as check --average does;
//                               with "alternate" every other minute sends
//                               a second message (either is right), with
//                               "gaps" holds noise alone; "jt4": JT4A
//                               transmissions instead; "drift:HZ": the
//                               beacon's tones HZ higher each minute
//
// Prints "decoded D of FILES, false F" (a false decode being any other
// message than the one sent); for the CW "right R, wrong W, none N of
// FILES" (wrong: any text but the one sent).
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
#include "beaconbench/check/diagnose.h"
#include "beaconbench/check/search.h"
#include "beaconbench/sound/minute_plan.h"
#include "beaconbench/sound/noise.h"
#include "beaconbench/sound/synthesis.h"

namespace beaconbench {
namespace {

// Where check looks in a file of one minute: from as far before its
// start as a transmission may have begun.
SearchRange FileRange() {
  SearchRange range;
  range.earliest_seconds = -kMaxSecondsBeforeRecording;
  return range;
}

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

// Decodes a minute as check would, counting its decodes of the message
// sent and of any other.
void CountDecodes(const std::vector<double>& samples, const ModeShape& shape,
                  const std::string& sent, int& decoded, int& wrong) {
  for (const Transmission& found :
       DecodeRecording(AsRead(samples), shape, FileRange())) {
    if (found.message == sent) {
      ++decoded;
    } else {
      ++wrong;
    }
  }
}

std::string RandomMessage(std::mt19937_64& random) {
  std::string message;
  for (int k = 0; k < PI4_MESSAGE_LENGTH; ++k) {
    message += PI4_SYMBOL_ALPHABET[random() % 38];
  }
  return message;
}

// PI4's whole minute with its CW; JT4's transmission alone, as the sound
// makes them by default.
int Decodes(Mode mode, double snr_db, int files, double drift_hz_per_minute,
            double dt_s) {
  const ModeShape shape = ShapeOf(mode, 'A');
  const BeaconTones tones = PlanBeaconTones({.mode = mode});
  std::mt19937_64 random(1);
  int decoded = 0, wrong = 0;
  for (int file = 0; file < files; ++file) {
    const std::string message = RandomMessage(random);
    const BeaconSymbols encoded = EncodeBeacon(mode, message);
    MinuteRequest request;
    request.mode = mode;
    request.symbols = encoded.symbols;
    request.tones_hz = tones.hz;
    request.sequence = mode == Mode::kPi4;
    request.cw = "DL0ABC JO62QM";
    request.dt_s = dt_s;
    const MinutePlan plan = PlanMinute(request);
    std::vector<double> samples =
        SynthesizeTrack(plan.track, {0, drift_hz_per_minute}, plan.seconds);
    AddNoise(samples, snr_db, 1000 + file);
    CountDecodes(samples, shape, encoded.sent_as, decoded, wrong);
  }
  std::printf("decoded %d of %d, false %d\n", decoded, files, wrong);
  return 0;
}

int Noise(Mode mode, int files) {
  const ModeShape shape = ShapeOf(mode, 'A');
  int wrong = 0;
  for (int file = 0; file < files; ++file) {
    std::vector<double> samples(60 * SampleRate, 0.0);
    AddNoise(samples, 0, 5000 + file);
    wrong += static_cast<int>(
        DecodeRecording(AsRead(samples), shape, FileRange()).size());
  }
  std::printf("decoded 0 of %d, false %d\n", files, wrong);
  return 0;
}

// The faults of a beacon's symbols that ApplySymbolFault makes.
std::vector<SymbolFault> SymbolFaults() {
  std::vector<SymbolFault> faults = {{Fault::kPackingReversed},
                                     {Fault::kOrderReversed},
                                     {Fault::kDataSyncSwapped}};
  for (int tone = 0; tone < 4; ++tone) {
    faults.push_back({Fault::kToneStuck, tone});
    faults.push_back({Fault::kToneMissing, tone, kNoTone});
    for (int other = tone + 1; other < 4; ++other) {
      faults.push_back({Fault::kTonesExchanged, tone, other});
    }
  }
  return faults;
}

// The symbols sent from dt_s on; a missing tone sends nothing, the
// oscillator silent there.
ToneTrack FaultyTrack(const std::vector<int>& sent,
                      std::span<const double> tones_hz, double dt_s) {
  const double symbol_s = SymbolSeconds(Mode::kPi4);
  ToneTrack track;
  for (std::size_t k = 0; k < sent.size(); ++k) {
    const double start = dt_s + k * symbol_s;
    if (sent[k] == kNoTone || start + symbol_s <= 0) continue;
    const double from = std::max(start, 0.0);
    track.push_back({from, start + symbol_s - from, tones_hz[sent[k]]});
  }
  return track;
}

// With `averaged` minutes above 0, each case is that many minutes of the
// faulty beacon, each with its own noise, summed (SymbolAverage).
int Faulty(std::string_view snr, int files, int averaged) {
  const ModeShape shape = ShapeOf(Mode::kPi4, 'A');
  const BeaconTones tones = PlanBeaconTones({});
  std::mt19937_64 random(2);
  int decoded = 0, wrong = 0, minutes = 0, cases = 0;
  for (int file = 0; file < files; ++file) {
    const BeaconSymbols encoded =
        EncodeBeacon(Mode::kPi4, RandomMessage(random));
    const std::vector<int> symbols(encoded.symbols.begin(),
                                   encoded.symbols.end());
    for (const SymbolFault& fault : SymbolFaults()) {
      for (const double dt_s : {0.0, -3.0}) {
        SymbolAverage average(shape, SearchRange{}.min_hz,
                              SearchRange{}.max_hz);
        for (int m = 0; m < std::max(averaged, 1); ++m) {
          std::vector<double> samples = SynthesizeTrack(
              FaultyTrack(ApplySymbolFault(symbols, fault), tones.hz, dt_s), {},
              60);
          if (snr != "clean") {
            AddNoise(samples, std::atof(std::string(snr).c_str()),
                     7000 + minutes);
          }
          ++minutes;
          if (averaged == 0) {
            CountDecodes(samples, shape, encoded.sent_as, decoded, wrong);
          } else {
            average.Add(AsRead(samples), 0);
          }
        }
        ++cases;
        for (const SymbolAverage::Averaged& a : average.Decode()) {
          ++(a.transmission.message == encoded.sent_as ? decoded : wrong);
        }
      }
    }
  }
  std::printf("decoded %d of %d, false %d\n", decoded, cases, wrong);
  return 0;
}

// A CW file: the minute of `mode` at SNR dB with its identification at
// `wpm`, or (kind "noise") noise alone, or (kind "tone") noise and a
// steady tone on the key-down tone; with kind "interferer" the minute and
// a steady tone at 1200 Hz as strong as the beacon.
std::vector<double> CwFile(std::string_view kind, double snr_db, double wpm,
                           Mode mode, const std::string& sent, int file,
                           double drift) {
  const BeaconTones tones = PlanBeaconTones({.mode = mode});
  std::vector<double> samples(60 * SampleRate, 0.0);
  if (kind == "tone") {
    samples = SynthesizeTrack({{0, 60, tones.hz[KeyDownTone]}}, {}, 60);
  } else if (kind != "noise") {
    MinuteRequest request;
    request.mode = mode;
    request.symbols =
        EncodeBeacon(mode, mode == Mode::kPi4 ? "DL0ABC" : "CQ DL0ABC JO62")
            .symbols;
    request.tones_hz = tones.hz;
    request.cw = sent;
    request.cw_wpm = wpm;
    const MinutePlan plan = PlanMinute(request);
    samples = SynthesizeTrack(plan.track, {0, drift}, plan.seconds);
  }
  AddNoise(samples, kind == "noise" || kind == "tone" ? 0 : snr_db,
           1000 + file);
  if (kind == "interferer") {
    const std::vector<double> sine = SynthesizeTrack({{0, 60, 1200}}, {}, 60);
    for (std::size_t n = 0; n < samples.size(); ++n) samples[n] += sine[n];
  }
  return samples;
}

// The CW read as check reads it: where the tone plan puts its tones,
// outside the data's slot of the minute.
int Cw(std::string_view kind, double snr_db, int files, double wpm, Mode mode,
       double drift, int first) {
  const std::string sent = mode == Mode::kPi4 ? "DL0ABC JO62QM" : "DL0ABC";
  const BeaconTones tones = PlanBeaconTones({.mode = mode});
  const ModeShape shape = ShapeOf(mode, 'A');
  const double data_from = TransmissionStart(mode);
  const double data_to = data_from + shape.symbol_count * shape.symbol_seconds;
  CwPlan plan;
  plan.key_down_hz = tones.hz[KeyDownTone];
  plan.key_up_hz = tones.hz[KeyUpTone];
  plan.carrier_hz = tones.hz[ReferenceTone];
  int right = 0, wrong = 0;
  for (int file = first; file < first + files; ++file) {
    const std::vector<double> samples =
        CwFile(kind, snr_db, wpm, mode, sent, file, drift);
    const CwReading cw =
        ReadCw(AsRead(samples).samples, SampleRate, data_from, data_to, plan);
    if (!cw.text) continue;
    const bool is_right = *cw.text == sent;
    ++(is_right ? right : wrong);
    std::fprintf(stderr, "file %d %s posterior %.6f read \"%s\"\n", file,
                 is_right ? "right" : "wrong", cw.posterior, cw.text->c_str());
  }
  std::printf("right %d, wrong %d, none %d of %d\n", right, wrong,
              files - right - wrong, files);
  return 0;
}

// What the minutes of an averaged recording carry: one message in each;
// a second message in every other minute; or the beacon in every other
// minute only, noise alone in the rest.
enum class AveragePattern { kSame, kAlternate, kGaps };

// What a recording of --average's benchmark holds: the beacon's symbols
// (`other` in the alternate minutes) at snr_db, or noise alone.
struct AveragedRecording {
  Mode mode = Mode::kPi4;  // PI4's whole minute, or JT4A's transmission
  std::vector<std::uint8_t> symbols;
  std::vector<std::uint8_t> other;
  bool noise = false;
  double snr_db = 0;
  AveragePattern pattern = AveragePattern::kSame;
  double hz_per_minute = 0;  // the beacon's drift from minute to minute
};

std::vector<double> AveragedMinute(const AveragedRecording& recording,
                                   int minute, std::uint64_t seed) {
  const bool odd = minute % 2 == 1;
  const bool silent =
      recording.noise || (recording.pattern == AveragePattern::kGaps && odd);
  MinuteRequest request;
  request.mode = recording.mode;
  request.symbols = recording.pattern == AveragePattern::kAlternate && odd
                        ? recording.other
                        : recording.symbols;
  request.tones_hz = PlanBeaconTones({.mode = recording.mode}).hz;
  for (double& hz : request.tones_hz) hz += recording.hz_per_minute * minute;
  request.sequence = recording.mode == Mode::kPi4;
  request.cw = "DL0ABC JO62QM";
  const MinutePlan plan = PlanMinute(request);
  std::vector<double> samples =
      silent ? std::vector<double>(plan.seconds * SampleRate, 0.0)
             : SynthesizeTrack(plan.track, {}, plan.seconds);
  AddNoise(samples, silent ? 0 : recording.snr_db, seed);
  return samples;
}

}  // namespace

int Average(std::string_view snr, int minutes, int files,
            AveragePattern pattern, Mode mode, double hz_per_minute) {
  const ModeShape shape = ShapeOf(mode, 'A');
  AveragedRecording kind;
  kind.mode = mode;
  kind.hz_per_minute = hz_per_minute;
  kind.noise = snr == "noise";
  kind.snr_db = kind.noise ? 0 : std::atof(std::string(snr).c_str());
  kind.pattern = pattern;
  // The second messages from a generator of their own, so that the first
  // are the same whatever the pattern.
  std::mt19937_64 random(3), random_other(4);
  int decoded = 0, wrong = 0, single = 0;
  for (int file = 0; file < files; ++file) {
    const BeaconSymbols encoded = EncodeBeacon(mode, RandomMessage(random));
    const BeaconSymbols other = EncodeBeacon(mode, RandomMessage(random_other));
    kind.symbols = encoded.symbols;
    kind.other = other.symbols;
    SymbolAverage average(shape, SearchRange{}.min_hz, SearchRange{}.max_hz);
    for (int minute = 0; minute < minutes; ++minute) {
      const Recording recording =
          AsRead(AveragedMinute(kind, minute, 5000 + file * 100 + minute));
      for (const Transmission& found :
           DecodeRecording(recording, shape, SearchRange{})) {
        single += found.message == encoded.sent_as;
      }
      average.Add(recording, 0);
    }
    bool right = false;
    for (const SymbolAverage::Averaged& a : average.Decode()) {
      const bool sent = a.transmission.message == encoded.sent_as ||
                        (pattern == AveragePattern::kAlternate &&
                         a.transmission.message == other.sent_as);
      if (!kind.noise && sent) {
        right = true;
      } else {
        ++wrong;
        std::fprintf(stderr, "file %d: false \"%s\"\n", file,
                     a.transmission.message.c_str());
      }
    }
    decoded += right;
  }
  std::printf("decoded %d of %d (single minutes %d of %d), false %d\n", decoded,
              files, single, files * minutes, wrong);
  return 0;
}

}  // namespace beaconbench

int main(int argc, char** argv) {
  const std::vector<std::string_view> words(argv + 1, argv + argc);
  using beaconbench::Mode;
  if (words.size() >= 3 && words.size() <= 5 &&
      (words[0] == "pi4" || words[0] == "jt4")) {
    return beaconbench::Decodes(words[0] == "pi4" ? Mode::kPi4 : Mode::kJt4,
                                std::atof(argv[2]), std::atoi(argv[3]),
                                argc > 4 ? std::atof(argv[4]) : 0,
                                argc > 5 ? std::atof(argv[5]) : 0);
  }
  if ((words.size() == 3 || words.size() == 4) && words[0] == "faulty") {
    return beaconbench::Faulty(words[1], std::atoi(argv[3]),
                               words.size() == 4 ? std::atoi(argv[4]) : 0);
  }
  if (words.size() >= 4 && words.size() <= 7 && words[0] == "cw") {
    // cw SNR|noise|tone|interferer:SNR FILES WPM [pi4|jt4] [DRIFT] [FIRST]
    std::string_view kind = words[1];
    double snr = 0;
    if (kind.starts_with("interferer:")) {
      snr = std::atof(argv[2] + 11);
      kind = "interferer";
    } else if (kind != "noise" && kind != "tone") {
      snr = std::atof(argv[2]);
      kind = "minute";
    }
    const bool jt4 = words.size() >= 5 && words[4] == "jt4";
    const double drift = words.size() >= 6 ? std::atof(argv[6]) : 0;
    const int first = words.size() == 7 ? std::atoi(argv[7]) : 0;
    return beaconbench::Cw(
        kind, snr, std::atoi(argv[3]), std::atof(argv[4]),
        jt4 ? beaconbench::Mode::kJt4 : beaconbench::Mode::kPi4, drift, first);
  }
  if ((words.size() == 4 || words.size() == 5) && words[0] == "average") {
    using beaconbench::AveragePattern;
    AveragePattern pattern = AveragePattern::kSame;
    Mode mode = Mode::kPi4;
    double hz_per_minute = 0;
    if (words.size() == 5 && words[4].starts_with("drift:")) {
      hz_per_minute = std::atof(argv[5] + 6);
    } else if (words.size() == 5 && words[4] == "alternate") {
      pattern = AveragePattern::kAlternate;
    } else if (words.size() == 5 && words[4] == "gaps") {
      pattern = AveragePattern::kGaps;
    } else if (words.size() == 5 && words[4] == "jt4") {
      mode = Mode::kJt4;
    } else if (words.size() == 5) {
      std::fputs(
          "check_bench: average's last word is alternate, gaps, jt4 or "
          "drift:HZ\n",
          stderr);
      return 2;
    }
    return beaconbench::Average(words[1], std::atoi(argv[3]),
                                std::atoi(argv[4]), pattern, mode,
                                hz_per_minute);
  }
  if ((words.size() == 2 || (words.size() == 3 && words[2] == "jt4")) &&
      words[0] == "noise") {
    return beaconbench::Noise(words.size() == 3 ? Mode::kJt4 : Mode::kPi4,
                              std::atoi(argv[2]));
  }
  std::fputs(
      "Usage: check_bench pi4|jt4 SNR FILES [DRIFT [DT]] |\n"
      "       noise FILES [jt4] | faulty SNR|clean FILES [MINUTES] |\n"
      "       cw SNR|noise|tone|interferer:SNR FILES WPM [pi4|jt4] [DRIFT] "
      "[FIRST] |\n"
      "       average SNR|noise MINUTES FILES [alternate|gaps|jt4|drift:HZ]\n",
      stderr);
  return 2;
}
