// SPDX-License-Identifier: GPL-3.0-or-later
// A minute as listen reports it: its line for the terminal, as a decode
// list reads, and its object for the log, check's JSON with the minute's
// UTC.
#ifndef BEACONBENCH_LISTEN_MINUTE_REPORT_H_
#define BEACONBENCH_LISTEN_MINUTE_REPORT_H_

#include <ctime>
#include <string>

#include "beaconbench/check/report.h"

namespace beaconbench {

// What else is known of a minute than its check.
struct MinuteNotes {
  std::time_t utc = 0;       // the minute's start
  std::string expected;      // the --expect message as sent, or empty
  double lost_ms = 0;        // samples lost in the minute
};

// One line per decode, "1003  -15   0.30  1153.3  PI4  DL0ABC": check's
// line with the minute as HHMM; the first also with the carrier (and its
// error against the tone plan) and the CW. A minute without decodes in one short line: "1004  nothing
// decoded", with --expect whether the message is there below decoding.
// A minute that lost samples says how many milliseconds.
std::string FormatMinuteLines(const CheckReport& report,
                              const MinuteNotes& notes);

// check's JSON report of the minute with "utc" first, then "lost_ms" when
// samples were lost, on one line.
std::string FormatMinuteJson(const CheckReport& report,
                             const MinuteNotes& notes);

}  // namespace beaconbench

#endif  // BEACONBENCH_LISTEN_MINUTE_REPORT_H_
