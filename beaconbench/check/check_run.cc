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
#include "beaconbench/check/recording.h"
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

// Where the search looks: with --minute only around the start of each
// minute's transmission, as far early and late as WSJT-X looks.
std::vector<SearchRange> SearchRanges(const CheckCommand& command,
                                      const Recording& recording) {
  SearchRange range;
  if (command.freq_hz) {
    range.min_hz = *command.freq_hz - command.tolerance_hz;
    range.max_hz = *command.freq_hz + command.tolerance_hz;
  }
  if (!command.minute) return {range};
  std::vector<SearchRange> ranges;
  const double nominal = TransmissionStart(command.mode);
  for (int minute = 0; minute * 60.0 < DurationSeconds(recording); ++minute) {
    range.earliest_seconds = minute * 60.0 + nominal - 2.5;
    range.latest_seconds = minute * 60.0 + nominal + 5;
    ranges.push_back(range);
  }
  return ranges;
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
  ExpectRequest expect_request{
      command.mode,    command.submode,      command.expect.value_or(""),
      command.freq_hz, command.tolerance_hz, command.minute};
  BuiltExpectation expected = BuildExpectation(expect_request);
  if (command.expect && !expected.error.empty()) {
    return UsageError(expected.error);
  }

  const ReadRecordingResult read = ReadRecording(command.file, command.channel);
  if (!read.error.empty()) return Failure(1, read.error);
  const ModeShape shape = ShapeOf(command.mode, command.submode);
  CheckReport report;
  report.mode = command.mode;
  report.submode = command.submode;
  for (const SearchRange& range : SearchRanges(command, read.recording)) {
    for (Transmission& found : DecodeRecording(read.recording, shape, range)) {
      DecodeReport decode;
      decode.dt_seconds = found.start_seconds;
      if (command.minute) {
        const double late =
            found.start_seconds - TransmissionStart(command.mode);
        decode.dt_seconds = late - 60 * std::round(late / 60);
      }
      decode.transmission = std::move(found);
      report.decodes.push_back(std::move(decode));
    }
  }

  // The instrument: what each decode's signal measures, the comparison
  // with the expected message, the CW and the carrier outside the data.
  const std::vector<float>& samples = read.recording.samples;
  for (DecodeReport& decode : report.decodes) {
    decode.measured = MeasureDecode(read.recording, decode.transmission);
  }
  std::optional<Diagnosis> diagnosis;
  if (command.expect) {
    if (!command.freq_hz && !report.decodes.empty()) {
      expect_request.tone0_hz = report.decodes.front().transmission.tone0_hz;
      expected = BuildExpectation(expect_request);
    }
    diagnosis = CheckExpected(samples, SampleRate, expected.expectation);
    report.expected = ReportExpected(*diagnosis);
  }
  double data_from = 0, data_to = 0;
  if (!report.decodes.empty()) {
    const Transmission& t = report.decodes.front().transmission;
    data_from = t.start_seconds;
    data_to = data_from + t.shape.symbol_count * t.shape.symbol_seconds;
  } else if (diagnosis && diagnosis->present) {
    const SymbolGrid& g = diagnosis->measurement.grid;
    data_from = g.start_s;
    data_to = data_from + expected.expectation.symbols.size() * g.symbol_s;
  }
  const CwReading cw = ReadCw(samples, SampleRate, data_from, data_to);
  report.cw = cw.text;
  report.carrier_hz = cw.carrier_hz;

  if (command.plot) {
    const std::string title =
        "BEACONBENCH CHECK  " + ModeName(command.mode, command.submode) + "  " +
        std::filesystem::path(command.file).filename().string();
    const RgbImage image = DrawWaterfall(
        samples, SampleRate, MarksOf(report, title, expected, diagnosis, cw));
    if (const auto error = WritePng(*command.plot, image)) {
      return Failure(1, *error);
    }
  }
  return {
      0,
      command.format == ReportFormat::kJson
          ? FormatJson(report)
          : FormatText(report) + FormatInstrument(report, expected, diagnosis),
      ""};
}

int RunCheck(std::span<const std::string_view> words) {
  const CheckOutput output = Check(words);
  std::fwrite(output.err.data(), 1, output.err.size(), stderr);
  std::fwrite(output.out.data(), 1, output.out.size(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) return 1;
  return output.status;
}

}  // namespace beaconbench
