// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/sound/sound_run.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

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

// The minute's samples and the line that says what a decoder should find
// in them.
struct Sound {
  std::vector<double> samples;
  std::string summary;
};

void Say(const std::string& line) {
  std::fprintf(stderr, "beaconbench: %s\n", line.c_str());
}

// Bad input: what is wrong, where to look, nothing written.
int UsageError(const std::string& error) {
  Say(error);
  std::fputs("Try 'beaconbench sound --help' for more information.\n", stderr);
  return 2;
}

int PrintHelp() {
  std::fwrite(SoundUsage.data(), 1, SoundUsage.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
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

// A name for beaconbench's own standard output (/dev/stdout) is "-" too,
// so that the line saying what was written does not go into the sound.
// Returns 0, or the exit status of a usage error.
int ChooseOutput(SoundCommand& command) {
  if (safe_file::StandardStreamNamed(command.output) == 1) command.output = "-";
  if (command.output == "-" && ::isatty(STDOUT_FILENO)) {
    return UsageError(
        "standard output is a terminal, no place for a WAV file; redirect "
        "it or give --output FILE");
  }
  return 0;
}

// Why the planned minute cannot be sounded, or empty: nothing of the
// transmission left in it, or tones beyond the sound's band.
std::string MinuteFault(const SoundCommand& command, const MinutePlan& plan) {
  if (plan.track.empty()) {
    char dt[32];
    std::snprintf(dt, sizeof dt, "%g", command.dt_s);
    return std::string("--dt ") + dt +
           " leaves nothing of the transmission in the sound";
  }
  const FrequencyRange sent =
      SentFrequencies(plan.track, command.shift, plan.seconds);
  if (sent.lowest_hz <= 0 || sent.highest_hz >= SampleRate / 2.0) {
    return "the tones reach from " + Hz(sent.lowest_hz) + " to " +
           Hz(sent.highest_hz) + ", beyond the sound's 0 to 6000 Hz";
  }
  return {};
}

// What the user may not expect of the minute about to be made.
void SayMessageNotes(const SoundCommand& command, const BeaconTones& tones,
                     const BeaconSymbols& encoded, const MinutePlan& plan) {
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
}

// What a decoder should find, to compare with what it says.
std::string MessageSummary(const SoundCommand& command,
                           const BeaconTones& tones,
                           const BeaconSymbols& encoded,
                           const MinutePlan& plan) {
  char line[160];
  std::snprintf(line, sizeof line, "%.1f s, %s '%s' from %.2f s, tones",
                plan.seconds, ModeName(command.tones).c_str(),
                encoded.sent_as.c_str(),
                TransmissionStart(command.tones.mode) + command.dt_s);
  std::string summary = line;
  for (int k = 0; k < 4; ++k) {
    std::snprintf(line, sizeof line, " %.2f",
                  tones.hz[k] + command.shift.offset_hz);
    summary += line;
  }
  return summary + " Hz";
}

// The message's minute; 0, or the exit status of a usage error.
int MessageSound(const SoundCommand& command, Sound& sound) {
  const BeaconTones tones = PlanBeaconTones(command.tones);
  if (!tones.error.empty()) return UsageError(tones.error);
  const Mode mode = command.tones.mode;
  const BeaconSymbols encoded = EncodeBeacon(mode, command.message);
  if (!encoded.error.empty()) return UsageError(encoded.error);
  const MinutePlan plan =
      PlanMinute({.mode = mode,
                  .symbols = encoded.symbols,
                  .tones_hz = tones.hz,
                  .sequence = command.sequence,
                  .cw = command.cw,
                  .cw_wpm = command.cw_wpm.value_or(CwWordsPerMinute),
                  .dt_s = command.dt_s});
  if (std::string fault = MinuteFault(command, plan); !fault.empty()) {
    return UsageError(fault);
  }
  SayMessageNotes(command, tones, encoded, plan);
  sound.samples = SynthesizeTrack(plan.track, command.shift, plan.seconds);
  sound.summary = MessageSummary(command, tones, encoded, plan);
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

// The trace file's loads into `trace`; 0, or 1 with the failure said.
int LoadTrace(const std::string& path, DdsTrace& trace) {
  const std::optional<std::string> text = ReadFile(path);
  if (!text) {
    Say("cannot read " + path + ": " + std::strerror(errno));
    return 1;
  }
  trace = ReadDdsTrace(*text);
  if (!trace.error.empty()) {
    Say(path + ", " + trace.error + "; nothing was written");
    return 1;
  }
  return 0;
}

// The loads that the sound cannot carry as the plan means them.
void SayTraceWarnings(const TraceTrack& traced, std::size_t loads,
                      const DdsPlan& plan) {
  const std::string of = " of the " + std::to_string(loads) + " loads ";
  if (traced.outside_band > 0) {
    Say("warning: " + std::to_string(traced.outside_band) + of +
        "put the DDS beyond the sound's 0 to 6000 Hz; they are silent");
  }
  if (traced.multiplier_wrong > 0) {
    Say("warning: " + std::to_string(traced.multiplier_wrong) + of +
        "have the AD9851's 6x reference multiplier (control bit 0) " +
        (plan.ref_multiplier ? "off, which the plan needs on"
                             : "on, which the plan has off") +
        "; they are heard where that DDS puts them");
  }
}

// What is in the traced minute: how many loads, and the tones heard.
std::string TraceSummary(const SoundCommand& command, const TraceTrack& traced,
                         std::size_t loads) {
  char line[64];
  std::snprintf(line, sizeof line, "%.1f s from %zu loads of ", MinuteSeconds,
                loads);
  std::string summary = line + command.dds_trace;
  if (traced.track.empty()) return summary;
  const FrequencyRange heard =
      SentFrequencies(traced.track, command.shift, MinuteSeconds);
  return summary + ", tones from " + Hz(heard.lowest_hz) + " to " +
         Hz(heard.highest_hz);
}

// The trace's minute, from its first GPS pulse; 0, or the exit status of
// an error.
int TraceSound(const SoundCommand& command, Sound& sound) {
  const DdsPlan plan = PlanDds(command.dds);
  if (!plan.error.empty()) return UsageError(plan.error);
  DdsTrace trace;
  if (const int status = LoadTrace(command.dds_trace, trace); status != 0) {
    return status;
  }
  const TraceTrack traced =
      TrackDdsTrace(trace.loads, plan, command.dt_s, MinuteSeconds);
  SayTraceWarnings(traced, trace.loads.size(), plan);
  sound.samples = SynthesizeTrack(traced.track, command.shift, MinuteSeconds);
  sound.summary = TraceSummary(command, traced, trace.loads.size());
  return 0;
}

// --snr's noise, from --seed, else from a seed of the run's own.
void AddAskedNoise(const SoundCommand& command, std::vector<double>& samples) {
  if (!command.snr_db) return;
  const std::uint64_t seed = command.seed.value_or(
      (std::uint64_t{std::random_device{}()} << 32) ^ std::random_device{}());
  AddNoise(samples, *command.snr_db, seed);
}

// The WAV file's bytes; said when the noise made the sound quieter.
std::string Render(const std::vector<double>& samples) {
  const Pcm16 pcm = ToPcm16(samples);
  if (pcm.level_drop_db > 0) {
    char line[96];
    std::snprintf(line, sizeof line,
                  "the noise's peaks turned the sound down by %.1f dB, so "
                  "that nothing clips",
                  pcm.level_drop_db);
    Say(line);
  }
  return RenderWav(pcm.samples);
}

int WriteToStandardOutput(const std::string& wav) {
  const std::string failure = safe_file::WriteStream(STDOUT_FILENO, wav);
  if (failure.empty()) return 0;
  Say("cannot write standard output: " + failure);
  return 1;
}

// The file, then the line that says what it holds.
int WriteFileAndReport(const std::string& path, const std::string& wav,
                       const std::string& summary) {
  if (safe_file::LeftUnfinished(path)) {
    Say(path + " had been left unfinished by a run killed while writing it");
  }
  const std::string failure = safe_file::SaveFile(path, wav);
  if (!failure.empty()) {
    Say("cannot write " + path + ": " + failure + "; nothing was written");
    return 1;
  }
  // The file is in place by now, so a report that cannot be written is a
  // warning: exit status 1 means that nothing was written.
  const std::string unreported =
      safe_file::WriteStream(STDOUT_FILENO, path + ": " + summary + "\n");
  if (!unreported.empty()) {
    Say("warning: cannot write the report to standard output: " + unreported +
        "; " + path + " was written");
  }
  return 0;
}

}  // namespace

int RunSound(std::span<const std::string_view> words) {
  SoundCommand command = ParseSoundCommand(words);
  if (command.action == SoundAction::kUsageError) {
    return UsageError(command.error);
  }
  if (command.action == SoundAction::kHelp) return PrintHelp();
  if (const int status = ChooseOutput(command); status != 0) return status;

  Sound sound;
  const int status = command.dds_trace.empty() ? MessageSound(command, sound)
                                               : TraceSound(command, sound);
  if (status != 0) return status;
  AddAskedNoise(command, sound.samples);
  const std::string wav = Render(sound.samples);
  return command.output == "-"
             ? WriteToStandardOutput(wav)
             : WriteFileAndReport(command.output, wav, sound.summary);
}

}  // namespace beaconbench
