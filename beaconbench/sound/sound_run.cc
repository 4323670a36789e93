// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/sound/sound_run.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <string>

#include "beaconbench/beacon/symbols.h"
#include "beaconbench/beacon/tones.h"
#include "beaconbench/sound/dds_trace_sound.h"
#include "beaconbench/sound/minute_plan.h"
#include "beaconbench/sound/noise.h"
#include "beaconbench/sound/sound_command.h"
#include "beaconbench/sound/wav_file.h"
#include "shared/safe_file/safe_file.h"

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

// The samples of the message's minute and the line that says what a
// decoder should find in them; 0, or the exit status of a usage error.
int MessageSound(const SoundCommand& command, std::vector<double>& samples,
                 std::string& summary) {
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

  samples = SynthesizeTrack(plan.track, command.shift, plan.seconds);
  // What a decoder should find, to compare with what it says.
  char line[160];
  std::snprintf(line, sizeof line, "%.1f s, %s '%s' from %.2f s, tones",
                plan.seconds, ModeName(command.tones).c_str(),
                encoded.sent_as.c_str(),
                TransmissionStart(mode) + command.dt_s);
  summary = line;
  for (int k = 0; k < 4; ++k) {
    std::snprintf(line, sizeof line, " %.2f",
                  tones.hz[k] + command.shift.offset_hz);
    summary += line;
  }
  summary += " Hz";
  return 0;
}

// The file's text, or nullopt with errno set.
std::optional<std::string> ReadFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  std::string text;
  char buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    text.append(buffer, got);
  }
  const bool failed = std::ferror(file) != 0;
  const int error = errno;
  std::fclose(file);
  if (failed) {
    errno = error;
    return std::nullopt;
  }
  return text;
}

// The samples of the trace's minute, from its first GPS pulse, and the
// line that says what is in them; 0, or the exit status of an error.
int TraceSound(const SoundCommand& command, std::vector<double>& samples,
               std::string& summary) {
  const DdsPlan plan = PlanDds(command.dds);
  if (!plan.error.empty()) return UsageError(plan.error);
  const std::optional<std::string> text = ReadFile(command.dds_trace);
  if (!text) {
    Say("cannot read " + command.dds_trace + ": " + std::strerror(errno));
    return 1;
  }
  const DdsTrace trace = ReadDdsTrace(*text);
  if (!trace.error.empty()) {
    Say(command.dds_trace + ", " + trace.error + "; nothing was written");
    return 1;
  }
  const TraceTrack traced =
      TrackDdsTrace(trace.loads, plan, command.dt_s, MinuteSeconds);
  if (traced.outside_band > 0) {
    Say("warning: " + std::to_string(traced.outside_band) + " of the " +
        std::to_string(trace.loads.size()) +
        " loads put the DDS beyond the sound's 0 to 6000 Hz; they are "
        "silent");
  }
  if (traced.multiplier_wrong > 0) {
    Say("warning: " + std::to_string(traced.multiplier_wrong) + " of the " +
        std::to_string(trace.loads.size()) + " loads have the AD9851's 6x " +
        "reference multiplier (control bit 0) " +
        (plan.ref_multiplier ? "off, which the plan needs on"
                             : "on, which the plan has off") +
        "; they are heard where that DDS puts them");
  }
  samples = SynthesizeTrack(traced.track, command.shift, MinuteSeconds);
  const FrequencyRange heard =
      SentFrequencies(traced.track, command.shift, MinuteSeconds);
  char line[64];
  std::snprintf(line, sizeof line, "%.1f s from %zu loads of ", MinuteSeconds,
                trace.loads.size());
  summary = line + command.dds_trace;
  if (!traced.track.empty()) {
    summary += ", tones from " + Hz(heard.lowest_hz) + " to " +
               Hz(heard.highest_hz);
  }
  return 0;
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
  if (safe_file::StandardStreamNamed(command.output) == 1) command.output = "-";
  if (command.output == "-" && ::isatty(STDOUT_FILENO)) {
    return UsageError(
        "standard output is a terminal, no place for a WAV file; redirect "
        "it or give --output FILE");
  }

  std::vector<double> samples;
  std::string summary;
  const int status = command.dds_trace.empty()
                         ? MessageSound(command, samples, summary)
                         : TraceSound(command, samples, summary);
  if (status != 0) return status;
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
    const std::string failure = safe_file::WriteStream(STDOUT_FILENO, wav);
    if (failure.empty()) return 0;
    Say("cannot write standard output: " + failure);
    return 1;
  }
  if (safe_file::LeftUnfinished(command.output)) {
    Say(command.output +
        " had been left unfinished by a run killed while "
        "writing it");
  }
  const std::string failure = safe_file::SaveFile(command.output, wav);
  if (!failure.empty()) {
    Say("cannot write " + command.output + ": " + failure +
        "; nothing was written");
    return 1;
  }
  // The file is in place by now, so a report that cannot be written is a
  // warning: exit status 1 means that nothing was written.
  const std::string unreported = safe_file::WriteStream(
      STDOUT_FILENO, command.output + ": " + summary + "\n");
  if (!unreported.empty()) {
    Say("warning: cannot write the report to standard output: " + unreported +
        "; " + command.output + " was written");
  }
  return 0;
}

}  // namespace beaconbench
