// SPDX-License-Identifier: GPL-3.0-or-later
// The report of a check: the decodes and what was measured of them, as
// lines for a person or as one JSON object for a script.
#ifndef BEACONBENCH_CHECK_REPORT_H_
#define BEACONBENCH_CHECK_REPORT_H_

#include <optional>
#include <string>
#include <vector>

#include "beaconbench/check/transmission.h"

namespace beaconbench {

// What is measured of a decoded transmission's signal beyond its decode;
// what was not measured stays empty.
struct SignalMeasurement {
  std::vector<double> tones_hz;
  std::optional<double> symbol_rate_baud;
  std::optional<double> drift_hz;
  // Seconds of the transmission before the recording's start, where the
  // recording began after the beacon did: measured on what it holds.
  std::optional<double> cut_s;
};

struct DecodeReport {
  Transmission transmission;
  // As reported: seconds from the start of the file, or with --minute
  // from where the minute's transmission should start.
  double dt_seconds = 0;
  SignalMeasurement measured;
  // In a recording of several minutes: the minute the transmission was
  // sent in, "1415" (UTC, from the file's name) or "+2:00" (from the
  // recording's start); empty in one minute's recording.
  std::string minute;
  // The channels it decoded in: one, or both of a stereo file where both
  // hold it.
  std::vector<int> channels;
};

// The comparison with the expected message (--expect).
struct ExpectedReport {
  bool present = false;
  std::optional<double> snr_db;
  std::optional<int> symbol_errors;
  // One of the fault names, such as "tone_stuck"; empty when none fits.
  std::optional<std::string> fault;
  // Each fault found, the first as `fault`.
  std::vector<std::string> faults;
  // The message that decodes where the expected one was looked for.
  std::optional<std::string> decoded_instead;
};

struct CheckReport {
  Mode mode = Mode::kPi4;
  char submode = 'A';
  std::vector<DecodeReport> decodes;
  // Both channels of a stereo file decode: each line names its channels.
  bool channels_named = false;
  // With --average: the decodes of the minutes summed, and of how many.
  std::vector<DecodeReport> averaged;
  std::vector<int> averaged_minutes;
  // The CW identification's text and the carrier's frequency, where the
  // recording holds them and they were read.
  std::optional<std::string> cw;
  std::optional<double> carrier_hz;
  // The carrier against the tone plan: its error in Hz and, with the
  // receiver's dial, in ppm of its RF; its drift over its length.
  std::optional<double> planned_carrier_hz;
  // Whether the plan was given (--ref-tone and the rest), or the default
  // plan assumed.
  bool carrier_plan_given = false;
  std::optional<double> carrier_error_hz;
  std::optional<double> dial_mhz;
  std::optional<double> carrier_error_ppm;
  std::optional<double> carrier_drift_hz;
  // Only with --expect.
  std::optional<ExpectedReport> expected;
  // Where both channels of a stereo file decode and channels_named: each
  // channel's own report, in channel order, for its CW, carrier and
  // expected; the report's own are one of them (FormatJson).
  std::vector<CheckReport> by_channel;
  // In by_channel: the channel it is of.
  int channel = 0;
};

// "PI4" or "JT4A" to "JT4G".
std::string ModeName(Mode mode, char submode);

// One line per decode, "-12  0.50  1153.3  PI4  DL0ABC": SNR in dB, DT in
// seconds, tone 0 in Hz, mode and message, after the minute where it is
// set; under each its measurement line. A line saying so when nothing
// decoded.
std::string FormatText(const CheckReport& report);
// A decode's line alone, without its end.
std::string FormatDecodeLine(const CheckReport& report,
                             const DecodeReport& decode);
std::string FormatJson(const CheckReport& report);

}  // namespace beaconbench

#endif  // BEACONBENCH_CHECK_REPORT_H_
