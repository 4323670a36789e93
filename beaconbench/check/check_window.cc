// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/check/check_window.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "beaconbench/beacon/minute.h"
#include "beaconbench/beacon/modes.h"
#include "beaconbench/beacon/symbols.h"
#include "beaconbench/beacon/tones.h"
#include "beaconbench/check/average.h"
#include "beaconbench/check/cw_read.h"
#include "beaconbench/check/decode.h"
#include "beaconbench/check/diagnose.h"
#include "beaconbench/check/instrument.h"
#include "beaconbench/check/sample_stream.h"
#include "beaconbench/check/report.h"
#include "beaconbench/check/search.h"

namespace beaconbench {
namespace {

// The starts in a window's minute (to the recording's end in the last
// window), in seconds from its first sample.
SearchRange FreeRange(SearchRange range, const MinuteWindow& window) {
  // From the range's earliest start on in steps of a minute, so that a
  // transmission at the start of a minute lies inside a step, and a
  // second into the next window's: at a step's edge the best start may
  // lie just outside it, and a start inside then decodes only roughly
  // (the caller keeps the better).
  range.earliest_seconds += window.minute_seconds;
  if (!window.last) range.latest_seconds = range.earliest_seconds + 61;
  range.earliest_seconds -= window.origin_seconds;
  // The recording's first window: a transmission begun before it.
  if (window.origin_seconds == 0) {
    range.earliest_seconds =
        std::min(range.earliest_seconds, -kMaxSecondsBeforeRecording);
  }
  range.latest_seconds -= window.origin_seconds;
  return range;
}

}  // namespace

// Where the search looks in a window, in seconds from its first sample:
// the starts in its minute (to the recording's end in the last window),
// with --minute also around the start of each minute's transmission, as
// far early and late as WSJT-X looks.
std::vector<SearchRange> SearchRanges(const CheckCommand& command,
                                      const MinuteWindow& window) {
  SearchRange range;
  range.min_hz = command.min_tone0_hz;
  range.max_hz = command.max_tone0_hz;
  const double origin = window.origin_seconds;
  const double minute_end = window.minute_seconds + 60;
  if (!command.minute) return {FreeRange(range, window)};
  // --minute only narrows where the search looks first: the free search
  // is made as well (its candidates are others, and near the threshold
  // either finds some the other misses), and AddDecode keeps one of each.
  std::vector<SearchRange> ranges = {FreeRange(range, window)};
  const double nominal = TransmissionStart(command.mode);
  const double end = window.last ? origin + DurationSeconds(window.recording)
                                 : minute_end;
  for (double minute = window.minute_seconds; minute < end; minute += 60) {
    range.earliest_seconds = minute + nominal - 2.5 - origin;
    range.latest_seconds = minute + nominal + 5 - origin;
    ranges.push_back(range);
  }
  return ranges;
}

std::vector<DecodeReport> DecodeWindow(const CheckCommand& command,
                                       const ModeShape& shape,
                                       const MinuteWindow& window) {
  std::vector<DecodeReport> decodes;
  for (const SearchRange& range : SearchRanges(command, window)) {
    for (Transmission& found :
         DecodeRecording(window.recording, shape, range)) {
      DecodeReport decode;
      decode.channels = {command.channel};
      decode.dt_seconds = window.origin_seconds + found.start_seconds;
      if (command.minute) {
        const double late = decode.dt_seconds - window.minute_seconds -
                            TransmissionStart(command.mode);
        decode.dt_seconds = late - 60 * std::round(late / 60);
      }
      const auto same = std::find_if(
          decodes.begin(), decodes.end(), [&](const DecodeReport& earlier) {
            const Transmission& t = earlier.transmission;
            return t.message == found.message &&
                   std::abs(t.start_seconds - found.start_seconds) < 1;
          });
      if (same != decodes.end() && same->transmission.snr_db >= found.snr_db) {
        continue;
      }
      decode.measured = MeasureDecode(window.recording, found);
      decode.transmission = std::move(found);
      if (same != decodes.end()) {
        *same = std::move(decode);
      } else {
        decodes.push_back(std::move(decode));
      }
    }
  }
  std::sort(decodes.begin(), decodes.end(),
            [](const DecodeReport& a, const DecodeReport& b) {
              return a.transmission.start_seconds <
                     b.transmission.start_seconds;
            });
  return decodes;
}

namespace {

std::string Trimmed(const std::string& text) {
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The decode of the expected message, if it decoded.
const DecodeReport* DecodeOf(const std::vector<DecodeReport>& decodes,
                             const ExpectRequest& request) {
  if (request.message.empty()) return nullptr;
  const std::string sent =
      Trimmed(EncodeBeacon(request.mode, request.message).sent_as);
  for (const DecodeReport& decode : decodes) {
    if (Trimmed(decode.transmission.message) == sent) return &decode;
  }
  return nullptr;
}

// The tone plan's tones, moved as far as the data were found off it (the
// receiver's tuning): by the first decode, else by the expected message
// where it was found, else by --freq.
corvane::TonePlan PlanOnAir(const CheckCommand& command,
                            const WindowFindings& findings) {
  corvane::TonePlan plan = PlanBeaconTones(command.tones).hz;
  double shift = 0;
  if (!findings.decodes.empty()) {
    shift = findings.decodes.front().transmission.tone0_hz - plan[0];
  } else if (findings.diagnosis && findings.diagnosis->present &&
             findings.diagnosis->measurement.grid.tones_hz[0] > 0) {
    shift = findings.diagnosis->measurement.grid.tones_hz[0] - plan[0];
  } else if (command.freq_hz) {
    shift = *command.freq_hz - plan[0];
  }
  for (double& hz : plan) hz += shift;
  return plan;
}

// Where the CW reader and the carrier finder look: the plan on the air,
// within --tolerance (50 Hz) of it, or 20 Hz where the data were found.
CwPlan PlannedCw(const CheckCommand& command, const WindowFindings& findings) {
  const corvane::TonePlan plan = PlanOnAir(command, findings);
  CwPlan cw;
  cw.key_down_hz = plan[KeyDownTone];
  cw.key_up_hz = plan[KeyUpTone];
  cw.carrier_hz = plan[ReferenceTone];
  cw.reach_hz = command.tolerance_hz;
  return cw;
}

}  // namespace

// Beyond this tolerance the expected message is looked for within
// kNarrowToleranceHz of a few places only.
constexpr double kWideToleranceHz = 100;
constexpr double kNarrowToleranceHz = 20;

// Where in a wide band the expected message is looked for: the first
// decode's tone 0, the strongest sync's, and the plan's.
std::vector<std::optional<double>> WideBandCentres(
    const CheckCommand& command, const MinuteWindow& window,
    const WindowFindings& findings) {
  std::vector<std::optional<double>> centres;
  const auto add = [&](double hz) {
    if (hz < command.min_tone0_hz || hz > command.max_tone0_hz) return;
    for (const std::optional<double>& c : centres) {
      if (std::abs(*c - hz) < kNarrowToleranceHz) return;
    }
    centres.push_back(hz);
  };
  if (!findings.decodes.empty()) {
    add(findings.decodes.front().transmission.tone0_hz);
  }
  const ModeShape shape = ShapeOf(command.mode, command.submode);
  for (const Candidate& c : FindCandidates(
           window.recording, shape, SearchRanges(command, window).front(), 1)) {
    add(c.tone0_hz);
  }
  add(PlanBeaconTones(command.tones).hz[0]);
  if (command.freq_hz) add(*command.freq_hz);
  if (centres.empty()) centres.push_back(std::nullopt);
  return centres;
}

// The samples the expected message is looked for in: where the window
// holds its next minute's transmission too, only to a second before that
// one should start (it is the next window's: a copy of the message there,
// stronger than this minute's, would be taken for this minute's,
// measured and judged a minute late), or to a second after the window's
// decode of the message where that ends later.
std::span<const float> ExpectedSpan(const CheckCommand& command,
                                    const MinuteWindow& window,
                                    const DecodeReport* same) {
  const std::span<const float> samples = window.recording.samples;
  const double next_s = window.minute_seconds + 60 - window.origin_seconds +
                        TransmissionStart(command.mode);
  if (DurationSeconds(window.recording) <= next_s) return samples;
  double end_s = next_s - 1;
  if (same) {
    const Transmission& t = same->transmission;
    end_s =
        std::max(end_s, t.start_seconds +
                            t.shape.symbol_count * t.shape.symbol_seconds + 1);
  }
  const auto held = static_cast<std::size_t>(std::max(end_s, 0.0) * SampleRate);
  return samples.first(std::min(held, samples.size()));
}

void InstrumentWindow(const CheckCommand& command, ExpectRequest request,
                      const MinuteWindow& window, WindowFindings& findings) {
  const std::vector<float>& samples = window.recording.samples;
  // Where the expected message decoded, it is looked for there, to a few
  // of the search's steps. Otherwise without --freq where the first
  // decode is, the receiver's tuning being the likeliest offset.
  if (const DecodeReport* same = DecodeOf(findings.decodes, request)) {
    request.tone0_hz = same->transmission.tone0_hz;
    const double steps =
        4 * SearchStepHz(ShapeOf(command.mode, command.submode));
    request.tolerance_hz = std::min(request.tolerance_hz, steps);
  } else if (command.expect && !command.freq_hz && !findings.decodes.empty()) {
    request.tone0_hz = findings.decodes.front().transmission.tone0_hz;
  }
  findings.expected = BuildExpectation(request);
  // The window's minute, for the plan's slots of it.
  findings.expected.expectation.grid.start_s +=
      window.minute_seconds - window.origin_seconds;
  if (command.expect) {
    const DecodeReport* same = DecodeOf(findings.decodes, request);
    // A wide band costs the search of every fault over all of it: there
    // it is searched only around where something stands (the first
    // decode, the strongest sync) and where the plan puts it.
    const bool wide = !same && request.tolerance_hz > kWideToleranceHz;
    std::vector<std::optional<double>> centres = {request.tone0_hz};
    if (wide) centres = WideBandCentres(command, window, findings);
    for (const std::optional<double>& centre : centres) {
      ExpectRequest narrow = request;
      if (wide) {
        narrow.tone0_hz = centre;
        narrow.tolerance_hz = kNarrowToleranceHz;
      }
      BuiltExpectation built = BuildExpectation(narrow);
      Expectation& expectation = built.expectation;
      expectation.grid.start_s +=
          window.minute_seconds - window.origin_seconds;
      if (same) expectation.look_start_s = same->transmission.start_seconds;
      expectation.search_drift =
          std::none_of(findings.decodes.begin(), findings.decodes.end(),
                       [](const DecodeReport& decode) {
                         return decode.transmission.drift_hz_per_s == 0;
                       });
      Diagnosis d = CheckExpected(ExpectedSpan(command, window, same),
                                  SampleRate, expectation);
      const bool better =
          !findings.diagnosis ||
          (d.present && !findings.diagnosis->present) ||
          (d.present == findings.diagnosis->present &&
           d.sigma > findings.diagnosis->sigma);
      if (better) {
        findings.diagnosis = std::move(d);
        findings.expected = std::move(built);
      }
    }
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
  } else {
    // Nothing found: the data's slot in the minute is still no place for
    // the CW or the carrier (JT4's data lie around its reference tone).
    const ModeShape shape = ShapeOf(command.mode, command.submode);
    data_from = window.minute_seconds - window.origin_seconds +
                TransmissionStart(command.mode);
    data_to = data_from + shape.symbol_count * shape.symbol_seconds;
  }
  findings.cw =
      ReadCw(samples, SampleRate, data_from, data_to, PlannedCw(command, findings));
}


ExpectRequest ExpectRequestOf(const CheckCommand& command) {
  ExpectRequest request;
  request.mode = command.mode;
  request.submode = command.submode;
  request.tones = command.tones;
  request.message = command.expect.value_or("");
  request.tone0_hz = command.freq_hz;
  request.tolerance_hz = command.tolerance_hz;
  request.min_tone0_hz = command.min_tone0_hz;
  request.max_tone0_hz = command.max_tone0_hz;
  request.minute = command.minute;
  return request;
}

void ReportFindings(const CheckCommand& command, WindowFindings& findings,
                    CheckReport& report) {
  report.cw = findings.cw.text;
  report.carrier_hz = findings.cw.carrier_hz;
  report.carrier_drift_hz = findings.cw.carrier_drift_hz;
  if (report.carrier_hz) {
    // Against the plan as it is, not as the receiver moved it: with the
    // receiver's dial known, that is the beacon's own error.
    report.planned_carrier_hz =
        PlanBeaconTones(command.tones).hz[ReferenceTone];
    report.carrier_plan_given = command.plan_given;
    report.carrier_error_hz = *report.carrier_hz - *report.planned_carrier_hz;
    if (command.dial_mhz) {
      report.dial_mhz = command.dial_mhz;
      report.carrier_error_ppm =
          *report.carrier_error_hz /
          (*command.dial_mhz * 1e6 + *report.planned_carrier_hz) * 1e6;
    }
  }
  if (findings.diagnosis) {
    CheckReport in_window = report;
    in_window.decodes = findings.decodes;
    report.expected =
        ReportExpected(in_window, findings.expected, *findings.diagnosis);
  }
}

void ReportAveraged(const CheckCommand& command, const SymbolAverage& average,
                    CheckReport& report) {
  for (SymbolAverage::Averaged& a : average.Decode()) {
    const bool again = std::any_of(
        report.averaged.begin(), report.averaged.end(),
        [&](const DecodeReport& d) {
          return d.transmission.message == a.transmission.message;
        });
    if (again) continue;
    DecodeReport decode;
    decode.channels = {command.channel};
    // From where the minute's transmission should start, as with --minute.
    decode.dt_seconds =
        a.transmission.start_seconds - TransmissionStart(command.mode);
    decode.transmission = std::move(a.transmission);
    report.averaged.push_back(std::move(decode));
    report.averaged_minutes.push_back(a.minutes);
  }
}

CheckReport WindowReport(const CheckCommand& command,
                         WindowFindings& findings) {
  CheckReport report;
  report.mode = command.mode;
  report.submode = command.submode;
  report.decodes = findings.decodes;
  ReportFindings(command, findings, report);
  return report;
}

}  // namespace beaconbench
