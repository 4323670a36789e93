// SPDX-License-Identifier: GPL-3.0-or-later
// The instrument's part of a check, between the decoder's report and the
// measurements: the tones, rate and drift of each decode, the CW and the
// carrier, the comparison with the expected message and the waterfall's
// marks, and their lines in the text report.
#ifndef BEACONBENCH_CHECK_INSTRUMENT_H_
#define BEACONBENCH_CHECK_INSTRUMENT_H_

#include <optional>
#include <string>
#include <vector>

#include "beaconbench/beacon/tones.h"
#include "beaconbench/check/cw_read.h"
#include "beaconbench/check/diagnose.h"
#include "beaconbench/check/report.h"
#include "beaconbench/check/transmission.h"
#include "beaconbench/check/waterfall.h"

namespace beaconbench {

// The tones, symbol rate and drift of a decoded transmission, measured on
// its re-encoded symbols.
SignalMeasurement MeasureDecode(const Recording& recording,
                                const Transmission& decoded);

struct ExpectRequest {
  Mode mode = Mode::kPi4;
  char submode = 'A';
  std::string message;
  // Where tone 0 should be: --freq, else a decode's, else the tone plan's.
  std::optional<double> tone0_hz;
  double tolerance_hz = 50;
  // The band searched, which bounds the tolerance.
  double min_tone0_hz = 0;
  double max_tone0_hz = 1e9;
  // --minute: the recording starts at the start of the beacon's minute.
  bool minute = false;
  // The beacon's tone plan (its mode and submode are the two above).
  ToneChoice tones{};
};

struct BuiltExpectation {
  Expectation expectation;
  // The tone plan, moved to tone0_hz; set even when the message cannot
  // be sent.
  corvane::TonePlan tones{};
  std::string sent_as;  // the message as the beacon sends it
  std::string error;    // why the message cannot be sent
};

BuiltExpectation BuildExpectation(const ExpectRequest& request);

// The symbols of 16 other messages of the mode, the same each run: texts
// of random characters the mode sends (JT4's as free text).
std::vector<std::vector<int>> OtherMessages(Mode mode);

// The report's "expected" object: the fault's name, null for none. A
// decode of another message where the expected one would be makes it not
// found, whatever the pattern's fit, and is named.
ExpectedReport ReportExpected(const CheckReport& report,
                              const BuiltExpectation& expected,
                              Diagnosis& diagnosis);

// The lines after the decodes' lines: the CW, the carrier and, with a
// diagnosis, the comparison with the expected message.
std::string FormatInstrument(const CheckReport& report,
                             const BuiltExpectation& expected,
                             const std::optional<Diagnosis>& diagnosis);

// The waterfall's marks: the tone plan's tones, each decode, the
// expected transmission where only --expect found it, the CW and the
// carrier.
WaterfallMarks MarksOf(const CheckReport& report, const std::string& title,
                       const BuiltExpectation& expected,
                       const std::optional<Diagnosis>& diagnosis,
                       const CwReading& cw);

}  // namespace beaconbench

#endif  // BEACONBENCH_CHECK_INSTRUMENT_H_
