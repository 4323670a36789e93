// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/sound/sound_run.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "beaconbench/beacon/symbols.h"
#include "beaconbench/beacon/tones.h"
#include "beaconbench/sound/minute_plan.h"
#include "beaconbench/sound/noise.h"
#include "beaconbench/sound/sound_command.h"
#include "beaconbench/sound/wav_file.h"
#include "talvor/platform/replace_file.h"

namespace beaconbench {
namespace {

void Say(const std::string& line) {
  std::fprintf(stderr, "beaconbench: %s\n", line.c_str());
}

// Bad input: what is wrong, where to look, nothing written.
int UsageError(const std::string& error) {
  Say(error);
  std::fputs("Try 'beaconbench sound --help' for more information.\n", stderr);
  return 2;
}

std::string Hz(double hz) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f Hz", hz);
  return text;
}

std::string ModeName(const ToneChoice& choice) {
  return choice.mode == Mode::kPi4 ? std::string("PI4")
                                   : std::string("JT4") + choice.submode;
}

bool WriteStandardOutput(const std::string& bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

}  // namespace

int RunSound(std::span<const std::string_view> words) {
  SoundCommand command = ParseSoundCommand(words);
  if (command.action == SoundAction::kUsageError) {
    return UsageError(command.error);
  }
  if (command.action == SoundAction::kHelp) {
    std::fwrite(SoundUsage.data(), 1, SoundUsage.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }

  // A name for beaconbench's own standard output (/dev/stdout) is "-"
  // too, so that the line saying what was written does not go into the
  // sound.
  if (talvor::StandardStreamNamed(command.output) == 1) command.output = "-";
  if (command.output == "-" && ::isatty(STDOUT_FILENO)) {
    return UsageError(
        "standard output is a terminal, no place for a WAV file; redirect "
        "it or give --output FILE");
  }

  const BeaconTones tones = PlanBeaconTones(command.tones);
  if (!tones.error.empty()) return UsageError(tones.error);
  const Mode mode = command.tones.mode;
  const BeaconSymbols encoded = EncodeBeacon(mode, command.message);
  if (!encoded.error.empty()) return UsageError(encoded.error);

  const MinutePlan plan = PlanMinute({.mode = mode,
                                      .symbols = encoded.symbols,
                                      .tones_hz = tones.hz,
                                      .sequence = command.sequence,
                                      .cw = command.cw,
                                      .dt_s = command.dt_s});
  if (plan.track.empty()) {
    char dt[32];
    std::snprintf(dt, sizeof dt, "%g", command.dt_s);
    return UsageError(std::string("--dt ") + dt +
                      " leaves nothing of the transmission in the sound");
  }
  const FrequencyRange sent =
      SentFrequencies(plan.track, command.shift, plan.seconds);
  if (sent.lowest_hz <= 0 || sent.highest_hz >= SampleRate / 2.0) {
    return UsageError("the tones reach from " + Hz(sent.lowest_hz) + " to " +
                      Hz(sent.highest_hz) +
                      ", beyond the sound's 0 to 6000 Hz");
  }

  if (!tones.warning.empty()) Say("warning: " + tones.warning);
  // Said when it differs from what was typed, not for the spaces that
  // fill out a short message.
  const std::size_t typed_end = encoded.sent_as.find_last_not_of(' ') + 1;
  if (encoded.sent_as.substr(0, typed_end) != command.message) {
    Say("the message is sent as '" + encoded.sent_as + "'");
  }
  if (plan.cw_cut) {
    Say("warning: the CW identification does not fit in the minute; it is "
        "cut at 59.5 s");
  }

  std::vector<double> samples =
      SynthesizeTrack(plan.track, command.shift, plan.seconds);
  if (command.snr_db) {
    const std::uint64_t seed = command.seed.value_or(
        (std::uint64_t{std::random_device{}()} << 32) ^ std::random_device{}());
    AddNoise(samples, *command.snr_db, seed);
  }
  const Pcm16 pcm = ToPcm16(samples);
  if (pcm.level_drop_db > 0) {
    char line[96];
    std::snprintf(line, sizeof line,
                  "the noise's peaks turned the sound down by %.1f dB, so "
                  "that nothing clips",
                  pcm.level_drop_db);
    Say(line);
  }
  const std::string wav = RenderWav(pcm.samples);

  if (command.output == "-") {
    if (WriteStandardOutput(wav)) return 0;
    Say(std::string("cannot write standard output: ") + std::strerror(errno));
    return 1;
  }
  if (talvor::LeftUnfinished(command.output)) {
    Say(command.output +
        " had been left unfinished by a run killed while "
        "writing it");
  }
  const std::string failure = talvor::ReplaceFile(command.output, wav);
  if (!failure.empty()) {
    Say("cannot write " + command.output + ": " + failure +
        "; nothing was written");
    return 1;
  }
  // What a decoder should find, to compare with what it says.
  std::printf("%s: %.1f s, %s '%s' from %.2f s, tones", command.output.c_str(),
              plan.seconds, ModeName(command.tones).c_str(),
              encoded.sent_as.c_str(), TransmissionStart(mode) + command.dt_s);
  for (int k = 0; k < 4; ++k) {
    std::printf(" %.2f", tones.hz[k] + command.shift.offset_hz);
  }
  std::printf(" Hz\n");
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace beaconbench
