// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/check/check_run.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "beaconbench/beacon/minute.h"
#include "beaconbench/beacon/modes.h"
#include "beaconbench/check/check_command.h"
#include "beaconbench/check/cw_read.h"
#include "beaconbench/check/decode.h"
#include "beaconbench/check/diagnose.h"
#include "beaconbench/check/instrument.h"
#include "beaconbench/check/sample_stream.h"
#include "beaconbench/check/report.h"
#include "beaconbench/check/waterfall.h"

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

// Where the search looks in a window, in seconds from its first sample:
// the starts in its minute (to the recording's end in the last window),
// with --minute only around
// the start of each minute's transmission, as far early and late as WSJT-X
// looks.
std::vector<SearchRange> SearchRanges(const CheckCommand& command,
                                      const MinuteWindow& window) {
  SearchRange range;
  if (command.freq_hz) {
    range.min_hz = *command.freq_hz - command.tolerance_hz;
    range.max_hz = *command.freq_hz + command.tolerance_hz;
  }
  const double origin = window.origin_seconds;
  const double minute_end = window.minute_seconds + 60;
  if (!command.minute) {
    // From the range's earliest start on in steps of a minute, so that a
    // transmission at the start of a minute lies inside a step, and a
    // second into the next window's: at a step's edge the best start
    // may lie just outside it, and a start inside then decodes only
    // roughly (AddDecode keeps the better).
    range.earliest_seconds += window.minute_seconds;
    if (!window.last) range.latest_seconds = range.earliest_seconds + 61;
    range.earliest_seconds -= origin;
    range.latest_seconds -= origin;
    return {range};
  }
  std::vector<SearchRange> ranges;
  const double nominal = TransmissionStart(command.mode);
  const double end = window.last ? origin + DurationSeconds(window.recording)
                                 : minute_end;
  for (int minute = window.index; minute * 60.0 < end; ++minute) {
    range.earliest_seconds = minute * 60.0 + nominal - 2.5 - origin;
    range.latest_seconds = minute * 60.0 + nominal + 5 - origin;
    ranges.push_back(range);
  }
  return ranges;
}

// What the instrument finds in one window, its times from the window's
// first sample.
struct WindowFindings {
  Recording recording;
  double origin_seconds = 0;
  std::vector<DecodeReport> decodes;
  BuiltExpectation expected;
  std::optional<Diagnosis> diagnosis;
  CwReading cw;
};

// The window's decodes, measured, DT as reported.
std::vector<DecodeReport> DecodeWindow(const CheckCommand& command,
                                       const ModeShape& shape,
                                       const MinuteWindow& window) {
  std::vector<DecodeReport> decodes;
  for (const SearchRange& range : SearchRanges(command, window)) {
    for (Transmission& found :
         DecodeRecording(window.recording, shape, range)) {
      DecodeReport decode;
      decode.dt_seconds = window.origin_seconds + found.start_seconds;
      if (command.minute) {
        const double late = decode.dt_seconds - TransmissionStart(command.mode);
        decode.dt_seconds = late - 60 * std::round(late / 60);
      }
      decode.measured = MeasureDecode(window.recording, found);
      decode.transmission = std::move(found);
      decodes.push_back(std::move(decode));
    }
  }
  return decodes;
}

// The comparison with the expected message, the CW and the carrier of
// one window, around its first decode where it has one.
void Instrument(const CheckCommand& command, ExpectRequest request,
                const MinuteWindow& window, WindowFindings& findings) {
  const std::vector<float>& samples = window.recording.samples;
  if (command.expect && !command.freq_hz && !findings.decodes.empty()) {
    request.tone0_hz = findings.decodes.front().transmission.tone0_hz;
  }
  findings.expected = BuildExpectation(request);
  if (command.expect) {
    Expectation& expectation = findings.expected.expectation;
    expectation.grid.start_s += window.minute_seconds - window.origin_seconds;
    findings.diagnosis =
        CheckExpected(samples, SampleRate, expectation);
  }
  double data_from = 0, data_to = 0;
  if (!findings.decodes.empty()) {
    const Transmission& t = findings.decodes.front().transmission;
    data_from = t.start_seconds;
    data_to = data_from + t.shape.symbol_count * t.shape.symbol_seconds;
  } else if (findings.diagnosis && findings.diagnosis->present) {
    const SymbolGrid& g = findings.diagnosis->measurement.grid;
    data_from = g.start_s;
    data_to = data_from +
              findings.expected.expectation.symbols.size() * g.symbol_s;
  }
  findings.cw = ReadCw(samples, SampleRate, data_from, data_to);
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

}  // namespace

CheckOutput Check(std::span<const std::string_view> words) {
  const CheckCommand command = ParseCheckCommand(words);
  if (command.action == CheckAction::kUsageError) {
    return UsageError(command.error);
  }
  if (command.action == CheckAction::kHelp) {
    return {0, std::string(CheckUsage), ""};
  }
  const ExpectRequest expect_request{
      command.mode,    command.submode,      command.expect.value_or(""),
      command.freq_hz, command.tolerance_hz, command.minute};
  if (command.expect) {
    const BuiltExpectation expected = BuildExpectation(expect_request);
    if (!expected.error.empty()) return UsageError(expected.error);
  }

  // The recording a minute at a time; the instrument looks at the first
  // window that decodes, else at the one that shows the most.
  MinuteSource::Opened opened = MinuteSource::Open(command.file, command.channel);
  if (!opened.source) return Failure(1, opened.error);
  MinuteSource& source = *opened.source;
  const ModeShape shape = ShapeOf(command.mode, command.submode);
  CheckReport report;
  report.mode = command.mode;
  report.submode = command.submode;
  std::optional<WindowFindings> kept;
  int windows = 0;
  while (std::optional<MinuteWindow> window = source.Next()) {
    ++windows;
    WindowFindings findings;
    findings.decodes = DecodeWindow(command, shape, *window);
    for (const DecodeReport& decode : findings.decodes) {
      AddDecode(report, decode, window->origin_seconds);
    }
    if (kept && !kept->decodes.empty()) continue;
    Instrument(command, expect_request, *window, findings);
    if (!kept || !findings.decodes.empty() || ShowsMore(findings, *kept)) {
      findings.origin_seconds = window->origin_seconds;
      findings.recording = std::move(window->recording);
      kept = std::move(findings);
    }
  }
  std::string warnings;
  if (const std::string shortfall = source.Shortfall(); !shortfall.empty()) {
    warnings += "beaconbench: " + shortfall + "\n";
  }

  // The instrument's report: what each decode's signal measures (in its
  // own window), the comparison with the expected message, the CW and
  // the carrier, from the window kept.
  WindowFindings& shown = *kept;
  report.cw = shown.cw.text;
  report.carrier_hz = shown.cw.carrier_hz;
  if (shown.diagnosis) report.expected = ReportExpected(*shown.diagnosis);

  if (command.plot) {
    const std::string title =
        "BEACONBENCH CHECK  " + ModeName(command.mode, command.submode) + "  " +
        std::filesystem::path(command.file).filename().string();
    CheckReport in_window = report;
    in_window.decodes = shown.decodes;
    const RgbImage image =
        DrawWaterfall(shown.recording.samples, SampleRate,
                      MarksOf(in_window, title, shown.expected,
                              shown.diagnosis, shown.cw));
    if (const auto error = WritePng(*command.plot, image)) {
      return Failure(1, *error);
    }
    if (windows > 1) {
      char line[160];
      std::snprintf(line, sizeof line,
                    "beaconbench: the waterfall shows %.0f s to %.0f s of "
                    "the recording\n",
                    shown.origin_seconds,
                    shown.origin_seconds + DurationSeconds(shown.recording));
      warnings += line;
    }
  }
  return {
      0,
      command.format == ReportFormat::kJson
          ? FormatJson(report)
          : FormatText(report) +
                FormatInstrument(report, shown.expected, shown.diagnosis),
      warnings};
}

int RunCheck(std::span<const std::string_view> words) {
  const CheckOutput output = Check(words);
  std::fwrite(output.err.data(), 1, output.err.size(), stderr);
  std::fwrite(output.out.data(), 1, output.out.size(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) return 1;
  return output.status;
}

}  // namespace beaconbench
