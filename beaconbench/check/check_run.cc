// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/check/check_run.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "beaconbench/beacon/minute.h"
#include "beaconbench/beacon/modes.h"
#include "beaconbench/beacon/symbols.h"
#include "beaconbench/beacon/tones.h"
#include "beaconbench/check/average.h"
#include "beaconbench/check/check_command.h"
#include "beaconbench/check/check_window.h"
#include "beaconbench/check/cw_read.h"
#include "beaconbench/check/decode.h"
#include "beaconbench/check/diagnose.h"
#include "beaconbench/check/instrument.h"
#include "beaconbench/check/sample_stream.h"
#include "beaconbench/check/report.h"
#include "beaconbench/check/search.h"
#include "beaconbench/check/waterfall.h"
#include "beaconbench/core/options.h"
#include "shared/safe_file/safe_file.h"

namespace beaconbench {
namespace {

CheckOutput Failure(int status, const std::string& line) {
  return {status, "", "beaconbench: " + line + "\n"};
}

CheckOutput UsageError(const std::string& error) {
  CheckOutput output = Failure(2, error);
  output.err += "Try 'beaconbench check --help' for more information.\n";
  return output;
}

std::string Trimmed(const std::string& text) {
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Whether a window without decodes shows more of the beacon than the one
// kept so far: the expected message clearer, else the CW read.
bool ShowsMore(const WindowFindings& candidate, const WindowFindings& kept) {
  const auto sigma = [](const WindowFindings& f) {
    return f.diagnosis && f.diagnosis->present ? f.diagnosis->sigma : -1e9;
  };
  if (sigma(candidate) != sigma(kept)) return sigma(candidate) > sigma(kept);
  return candidate.cw.text && !kept.cw.text;
}

// A decode from a window as the report gives it: its times from the
// recording's start, and only once where two windows found it (the
// stronger reading).
void AddDecode(CheckReport& report, DecodeReport decode, double origin) {
  decode.transmission.start_seconds += origin;
  // Half a symbol before the start is still where a start is measured.
  if (decode.transmission.start_seconds <
      -decode.transmission.shape.symbol_seconds / 2) {
    decode.measured.cut_s = -decode.transmission.start_seconds;
  }
  const Transmission& found = decode.transmission;
  for (DecodeReport& earlier : report.decodes) {
    const Transmission& other = earlier.transmission;
    if (other.message == found.message &&
        std::abs(other.start_seconds - found.start_seconds) < 1) {
      if (found.snr_db > other.snr_db) earlier = std::move(decode);
      return;
    }
  }
  report.decodes.push_back(std::move(decode));
}

// What the check of one channel found: the report's decodes, the window
// the instrument looked at, and how many windows the recording gave.
struct ChannelCheck {
  std::string error;   // the recording could not be read
  CheckReport report;  // its channel too
  std::optional<WindowFindings> kept;
  int windows = 0;
  int channels = 1;  // in the file
  std::string shortfall;
};

// The recording a minute at a time; the instrument looks at the first
// window that decodes, else at the one that shows the most.
ChannelCheck CheckChannel(CheckCommand command,
                          const ExpectRequest& expect_request, int channel) {
  command.channel = channel;
  ChannelCheck result;
  result.report.channel = channel;
  MinuteSource::Opened opened = MinuteSource::Open(command.file, channel);
  if (!opened.source) {
    result.error = opened.error;
    return result;
  }
  MinuteSource& source = *opened.source;
  result.channels = source.channels();
  const ModeShape shape = ShapeOf(command.mode, command.submode);
  CheckReport& report = result.report;
  report.mode = command.mode;
  report.submode = command.submode;
  std::optional<WindowFindings>& kept = result.kept;
  SymbolAverage average(shape, command.min_tone0_hz, command.max_tone0_hz);
  while (std::optional<MinuteWindow> window = source.Next()) {
    ++result.windows;
    WindowFindings findings;
    findings.decodes = DecodeWindow(command, shape, *window);
    if (command.average) {
      average.Add(window->recording,
                  window->minute_seconds - window->origin_seconds);
    }
    for (const DecodeReport& decode : findings.decodes) {
      AddDecode(report, decode, window->origin_seconds);
    }
    if (kept && !kept->decodes.empty()) continue;
    InstrumentWindow(command, expect_request, *window, findings);
    if (!kept || !findings.decodes.empty() || ShowsMore(findings, *kept)) {
      findings.origin_seconds = window->origin_seconds;
      findings.recording = std::move(window->recording);
      kept = std::move(findings);
    }
  }
  result.shortfall = source.Shortfall();
  ReportAveraged(command, average, report);
  return result;
}

// The UTC minute of day of the recording's start where its file's name
// gives it as WSJT-X names its files ("250102_1415.wav", with or without
// seconds); -1 where it does not.
int StartMinuteOfDay(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  for (std::size_t i = 0; i + 11 <= name.size(); ++i) {
    const std::string_view part(name.data() + i, 11);
    const bool digits =
        std::all_of(part.begin(), part.begin() + 6, ::isdigit) &&
        part[6] == '_' &&
        std::all_of(part.begin() + 7, part.end(), ::isdigit);
    if (!digits || (i > 0 && std::isdigit(name[i - 1]))) continue;
    const int hours = (part[7] - '0') * 10 + (part[8] - '0');
    const int minutes = (part[9] - '0') * 10 + (part[10] - '0');
    if (hours < 24 && minutes < 60) return hours * 60 + minutes;
  }
  return -1;
}

// Each decode's minute: UTC where --start or the file's name gives the
// recording's start, else the minute's offset from it.
void NameMinutes(const CheckCommand& command, CheckReport& report) {
  const int named = StartMinuteOfDay(command.file);
  std::optional<double> start = command.start_utc;
  if (!start && named >= 0) start = 60.0 * named;
  for (DecodeReport& decode : report.decodes) {
    const double sent = decode.transmission.start_seconds -
                        TransmissionStart(command.mode);
    if (start) {
      const auto minute =
          static_cast<std::time_t>(60 * std::llround((*start + sent) / 60));
      decode.minute = UtcText(minute, "%H%M");
    } else {
      decode.minute = "+" + std::to_string(std::lround(sent / 60)) + ":00";
    }
  }
}

double MeanPower(const Recording& recording) {
  double sum = 0;
  for (const float x : recording.samples) sum += x * x;
  return sum / static_cast<double>(
                   std::max<std::size_t>(recording.samples.size(), 1));
}

// Channel 2's decodes added to channel 1's, in time order to the second:
// one decoded in both (the same message within a second: a receiver on
// both inputs) is one, the stronger reading, named with both channels.
void MergeDecodes(std::vector<DecodeReport>& into,
                  std::vector<DecodeReport> other) {
  for (DecodeReport& decode : other) {
    const auto same =
        std::find_if(into.begin(), into.end(), [&](const DecodeReport& d) {
          return d.transmission.message == decode.transmission.message &&
                 std::abs(d.transmission.start_seconds -
                          decode.transmission.start_seconds) < 1;
        });
    if (same == into.end()) {
      into.push_back(std::move(decode));
      continue;
    }
    if (decode.transmission.snr_db > same->transmission.snr_db) {
      *same = std::move(decode);
    }
    same->channels = {1, 2};
  }
  // Those of the same second by channel, as the two were read.
  const auto order = [](const DecodeReport& d) {
    return std::pair{std::lround(d.transmission.start_seconds),
                     d.channels.front()};
  };
  std::sort(into.begin(), into.end(),
            [&](const DecodeReport& a, const DecodeReport& b) {
              return order(a) < order(b);
            });
}

// Channel 2's averaged decodes added to channel 1's, a message averaged
// in both once.
void MergeAveraged(CheckReport& into, CheckReport other) {
  for (std::size_t k = 0; k < other.averaged.size(); ++k) {
    DecodeReport& decode = other.averaged[k];
    const auto same = std::find_if(
        into.averaged.begin(), into.averaged.end(), [&](const DecodeReport& d) {
          return d.transmission.message == decode.transmission.message;
        });
    if (same != into.averaged.end()) {
      same->channels = {1, 2};
      continue;
    }
    into.averaged.push_back(std::move(decode));
    into.averaged_minutes.push_back(other.averaged_minutes[k]);
  }
}

// Whether a channel holds the beacon: a decode, of a minute or of the
// minutes summed, or the expected message found.
bool Holds(const ChannelCheck& checked) {
  const CheckReport& report = checked.report;
  return !report.decodes.empty() || !report.averaged.empty() ||
         (report.expected && report.expected->present);
}

// The channel --channel names, or in a stereo file without it both where
// both hold the beacon (Holds); else the one that holds it, or holds more
// power, said when it is channel 2. Each with the instrument's findings
// in its report (ReportFindings).
std::vector<ChannelCheck> CheckChannels(const CheckCommand& command,
                                        const ExpectRequest& expect_request,
                                        std::string& warnings) {
  const auto check = [&](int channel) {
    ChannelCheck checked = CheckChannel(command, expect_request, channel);
    if (checked.error.empty()) {
      ReportFindings(command, *checked.kept, checked.report);
    }
    return checked;
  };
  std::vector<ChannelCheck> checked;
  checked.push_back(check(command.channel));
  if (!checked.front().error.empty() || checked.front().channels != 2 ||
      command.channel_given) {
    return checked;
  }
  ChannelCheck second = check(2);
  const ChannelCheck& first = checked.front();
  if (Holds(first) && Holds(second)) {
    checked.push_back(std::move(second));
  } else if (Holds(second) ||
             (!Holds(first) && MeanPower(second.kept->recording) >
                                   MeanPower(first.kept->recording))) {
    if (Holds(second)) {
      warnings += "beaconbench: the transmission is in channel 2\n";
    }
    checked.front() = std::move(second);
  }
  return checked;
}

// The report of the channels checked, each with its instrument's findings
// (ReportFindings): one channel's as it is. Of two, the decodes of both;
// where they hold the same (one receiver on both inputs: the same decodes,
// the expected message in both or neither), the findings of channel 1
// alone, the second dropped; else each channel's findings in by_channel,
// and as the report's own channel 1's, or channel 2's where only it holds
// the expected message.
CheckReport CombinedReport(std::vector<ChannelCheck>& checked) {
  if (checked.size() == 1) return checked.front().report;
  const CheckReport& first = checked[0].report;
  const CheckReport& second = checked[1].report;
  CheckReport merged = first;
  MergeDecodes(merged.decodes, second.decodes);
  MergeAveraged(merged, second);
  const auto in_one = [](const DecodeReport& d) {
    return d.channels.size() == 1;
  };
  const auto found = [](const CheckReport& r) {
    return r.expected && r.expected->present;
  };
  const bool unlike =
      std::any_of(merged.decodes.begin(), merged.decodes.end(), in_one) ||
      std::any_of(merged.averaged.begin(), merged.averaged.end(), in_one) ||
      found(first) != found(second);
  if (!unlike) {
    checked.pop_back();
    return merged;
  }
  CheckReport report = found(second) && !found(first) ? second : first;
  report.decodes = std::move(merged.decodes);
  report.averaged = std::move(merged.averaged);
  report.averaged_minutes = std::move(merged.averaged_minutes);
  report.channels_named = true;
  report.by_channel = {first, second};
  return report;
}

// Each line of a channel's instrument lines that is not a line's
// continuation (indented) starts with its channel, as a decode's does.
std::string ChannelNamed(const std::string& lines, int channel) {
  std::string named;
  std::size_t from = 0;
  while (from < lines.size()) {
    const std::size_t end = lines.find('\n', from);
    const std::size_t next = end == std::string::npos ? lines.size() : end + 1;
    if (lines[from] != ' ') named += "ch" + std::to_string(channel) + "  ";
    named.append(lines, from, next - from);
    from = next;
  }
  return named;
}

// The k-th channel's report of those checked: the report itself where
// one channel is.
const CheckReport& ChannelReport(const CheckReport& report, std::size_t k) {
  return report.by_channel.empty() ? report : report.by_channel[k];
}

// A channel's waterfall: the window it kept, with its own marks; titled
// with its channel where named.
RgbImage DrawPanel(const CheckCommand& command, const ChannelCheck& channel,
                   const CheckReport& report, bool named) {
  const WindowFindings& shown = *channel.kept;
  const std::string title =
      "beaconbench check  " + ModeName(command.mode, command.submode) + "  " +
      std::filesystem::path(command.file).filename().string() +
      (named ? "  channel " + std::to_string(channel.report.channel) : "");
  CheckReport in_window = report;
  in_window.decodes = shown.decodes;
  WaterfallMarks marks =
      MarksOf(in_window, title, shown.expected, shown.diagnosis, shown.cw);
  marks.full_scale = shown.recording.full_scale;
  return DrawWaterfall(shown.recording.samples, SampleRate, marks);
}

// What stops a check before it reads the recording: a bad command line,
// --help, or a picture that would overwrite the recording.
std::optional<CheckOutput> Refusal(const CheckCommand& command) {
  if (command.action == CheckAction::kUsageError) {
    return UsageError(command.error);
  }
  if (command.action == CheckAction::kHelp) {
    return CheckOutput{0, std::string(CheckUsage), ""};
  }
  if (command.plot && safe_file::SameFile(*command.plot, command.file)) {
    return UsageError("--plot " + *command.plot +
                      " is the recording being checked; give the picture "
                      "another name");
  }
  return std::nullopt;
}

// The lines said before any reading: the command line's notes and, as
// `sound` says it, what the mode changed of the expected message (not the
// spaces that fill out a short one). Returns the expectation's error, or
// empty.
std::string SayExpectation(const CheckCommand& command,
                           const ExpectRequest& expect_request,
                           std::string& warnings) {
  for (const std::string& note : command.notes) {
    warnings += "beaconbench: " + note + "\n";
  }
  if (!command.expect) return {};
  const BuiltExpectation expected = BuildExpectation(expect_request);
  if (!expected.error.empty()) return expected.error;
  if (Trimmed(expected.sent_as) != *command.expect) {
    warnings +=
        "beaconbench: the message is sent as '" + expected.sent_as + "'\n";
  }
  return {};
}

// --plot: the waterfall of the window each channel checked kept, with
// the report's marks in it, one under the other, each of a stereo file
// titled with its channel. A picture that cannot be written costs the
// picture, not the report: returns the exit status, 1 then.
int DrawPlot(const CheckCommand& command,
             const std::vector<ChannelCheck>& checked,
             const CheckReport& report, std::string& warnings) {
  const bool both = checked.size() > 1;
  std::vector<RgbImage> panels;
  std::string shown_lines;
  for (std::size_t k = 0; k < checked.size(); ++k) {
    // A stereo file's picture says which channel it shows.
    panels.push_back(DrawPanel(command, checked[k], ChannelReport(report, k),
                               checked[k].channels == 2));
    if (checked[k].windows == 1) continue;
    const WindowFindings& shown = *checked[k].kept;
    const std::string channel =
        both ? " in channel " + std::to_string(checked[k].report.channel) : "";
    char line[160];
    std::snprintf(line, sizeof line,
                  "beaconbench: the waterfall shows %.0f s to %.0f s of "
                  "the recording%s\n",
                  shown.origin_seconds,
                  shown.origin_seconds + DurationSeconds(shown.recording),
                  channel.c_str());
    shown_lines += line;
  }
  const std::string png = EncodePng(both ? StackImages(panels) : panels[0]);
  const std::string failure =
      png.empty() ? "libpng failed" : safe_file::SaveFile(*command.plot, png);
  if (!failure.empty()) {
    warnings += "beaconbench: cannot write " + *command.plot + ": " + failure +
                "; no picture written\n";
    return 1;
  }
  warnings += shown_lines;
  return 0;
}

// The report as --format asks: JSON, or the decodes' lines and then the
// instrument's, each channel's named where there are two.
std::string Formatted(const CheckCommand& command, const CheckReport& report,
                      const std::vector<ChannelCheck>& checked) {
  if (command.format == ReportFormat::kJson) return FormatJson(report);
  std::string text = FormatText(report);
  for (std::size_t k = 0; k < checked.size(); ++k) {
    const WindowFindings& shown = *checked[k].kept;
    const std::string lines = FormatInstrument(ChannelReport(report, k),
                                               shown.expected, shown.diagnosis);
    text += checked.size() == 1
                ? lines
                : ChannelNamed(lines, checked[k].report.channel);
  }
  return text;
}

}  // namespace

CheckOutput Check(std::span<const std::string_view> words) {
  const CheckCommand command = ParseCheckCommand(words);
  if (std::optional<CheckOutput> refused = Refusal(command)) return *refused;
  const ExpectRequest expect_request = ExpectRequestOf(command);
  std::string warnings;
  if (const std::string error =
          SayExpectation(command, expect_request, warnings);
      !error.empty()) {
    return UsageError(error);
  }

  std::vector<ChannelCheck> checked =
      CheckChannels(command, expect_request, warnings);
  if (!checked.front().error.empty()) {
    return Failure(1, checked.front().error);
  }
  if (!checked.front().shortfall.empty()) {
    warnings += "beaconbench: " + checked.front().shortfall + "\n";
  }

  // The report: the channels' decodes, and the instrument's findings (what
  // each decode's signal measures in its own window, the comparison with
  // the expected message, the CW and the carrier) of each channel's
  // window kept. A long recording's minutes told apart; --start asks for
  // UTC in any.
  CheckReport report = CombinedReport(checked);
  if (checked.front().windows > 1 || command.start_utc) {
    NameMinutes(command, report);
  }
  const int status =
      command.plot ? DrawPlot(command, checked, report, warnings) : 0;
  return {status, Formatted(command, report, checked), warnings};
}

int RunCheck(std::span<const std::string_view> words) {
  const CheckOutput output = Check(words);
  // The report first, then what went wrong after it (the picture).
  std::fwrite(output.out.data(), 1, output.out.size(), stdout);
  const bool reported = std::fflush(stdout) == 0 && !std::ferror(stdout);
  std::fwrite(output.err.data(), 1, output.err.size(), stderr);
  return reported ? output.status : 1;
}

}  // namespace beaconbench
