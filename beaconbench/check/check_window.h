// SPDX-License-Identifier: GPL-3.0-or-later
// The check of one window of a recording (MinuteSource, MinuteCutter):
// its decodes, and the instrument's findings around them. `check` runs it
// on each window of a file, `listen` on each minute as it ends.
#ifndef BEACONBENCH_CHECK_CHECK_WINDOW_H_
#define BEACONBENCH_CHECK_CHECK_WINDOW_H_

#include <optional>
#include <vector>

#include "beaconbench/check/average.h"
#include "beaconbench/check/check_command.h"
#include "beaconbench/check/cw_read.h"
#include "beaconbench/check/diagnose.h"
#include "beaconbench/check/instrument.h"
#include "beaconbench/check/report.h"
#include "beaconbench/check/sample_stream.h"
#include "beaconbench/check/search.h"

namespace beaconbench {

// What the check finds in one window, its times from the window's first
// sample.
struct WindowFindings {
  Recording recording;  // kept only where the caller keeps it
  double origin_seconds = 0;
  std::vector<DecodeReport> decodes;
  BuiltExpectation expected;  // the tone plan, and the --expect message
  std::optional<Diagnosis> diagnosis;  // with --expect
  CwReading cw;
};

// Where the search looks in the window, in seconds from its first
// sample: the first range the free search's.
std::vector<SearchRange> SearchRanges(const CheckCommand& command,
                                      const MinuteWindow& window);

// The window's decodes in time order, measured, their DT as reported:
// with --minute from where the window's minute's transmission should
// start, else from the recording's first sample.
std::vector<DecodeReport> DecodeWindow(const CheckCommand& command,
                                       const ModeShape& shape,
                                       const MinuteWindow& window);

// What --expect, --freq and --tolerance ask of the instrument.
ExpectRequest ExpectRequestOf(const CheckCommand& command);

// The comparison with the expected message, the CW and the carrier of the
// window, around its first decode (findings.decodes) where it has one.
void InstrumentWindow(const CheckCommand& command, ExpectRequest request,
                      const MinuteWindow& window, WindowFindings& findings);

// The report's CW, carrier (its error against the tone plan, and in ppm
// with --dial) and expected, from a window's findings; the expected is
// judged against the window's own decodes (ReportExpected, which may
// settle the diagnosis).
void ReportFindings(const CheckCommand& command, WindowFindings& findings,
                    CheckReport& report);

// The sums that decode, each message once, into report.averaged with
// their minutes; DT from where a minute's transmission should start.
void ReportAveraged(const CheckCommand& command, const SymbolAverage& average,
                    CheckReport& report);

// The report of one window alone: its decodes, CW, carrier and expected
// (ReportExpected, which may settle the diagnosis against the decodes).
CheckReport WindowReport(const CheckCommand& command,
                         WindowFindings& findings);

}  // namespace beaconbench

#endif  // BEACONBENCH_CHECK_CHECK_WINDOW_H_
