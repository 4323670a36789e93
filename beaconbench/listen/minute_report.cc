// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/listen/minute_report.h"

#include <cmath>
#include <cstdio>

#include "beaconbench/core/options.h"
#include "beaconbench/listen/listen_command.h"

namespace beaconbench {
namespace {

// "+0.02" to `decimals` places; no "-0.00" for what rounds to nothing.
std::string Signed(double value, int decimals) {
  // Rounding happens on the number, before printing, so the test for zero sees what would be
  // shown: -0.004 to 2 places becomes -0.4, then -0, which equals 0 and is printed as "+0.00".
  const double scale = std::pow(10, decimals);
  const double rounded = std::round(value * scale) / scale;
  char text[32];
  std::snprintf(text, sizeof text, "%+.*f", decimals,
                rounded == 0 ? 0.0 : rounded);
  return text;
}

// What follows the first line of a minute: the carrier, the CW, what
// --expect found where nothing decoded, and what was lost.
std::string Tail(const CheckReport& report, const MinuteNotes& notes) {
  std::string tail;
  char text[64];
  // The expected message gets its own words only in a minute without decodes; in others the decode
  // lines stand for themselves.
  if (report.decodes.empty() && report.expected) {
    const ExpectedReport& e = *report.expected;
    if (e.present && e.snr_db) {
      std::snprintf(text, sizeof text, " present at %.0f dB", *e.snr_db);
      tail += "; " + notes.expected + text;
    } else {
      tail += "; " + notes.expected + " not found";
    }
  }
  if (report.expected && report.expected->fault) {
    tail += "  fault " + *report.expected->fault;
  }
  // Each part needs the one before it: the ppm stand only beside the error in Hz, and the bracket
  // opens and closes only with that error, as in "  carrier 1270.02 Hz (+0.02 Hz from the default
  // 1270.00 Hz)".
  if (report.carrier_hz) {
    std::snprintf(text, sizeof text, "  carrier %.2f Hz", *report.carrier_hz);
    tail += text;
    if (report.carrier_error_hz) {
      tail += " (" + Signed(*report.carrier_error_hz, 2) + " Hz";
      if (report.carrier_error_ppm) {
        tail += ", " + Signed(*report.carrier_error_ppm, 3) + " ppm";
      }
      // Without the beacon's plan the error is only against the default
      // plan's reference, which the line then names.
      if (!report.carrier_plan_given && report.planned_carrier_hz) {
        std::snprintf(text, sizeof text, " from the default %.2f Hz",
                      *report.planned_carrier_hz);
        tail += text;
      }
      tail += ")";
    }
  }
  if (report.cw) tail += "  CW " + *report.cw;
  if (notes.lost_ms > 0) {
    std::snprintf(text, sizeof text, "  (%.0f ms lost)", notes.lost_ms);
    tail += text;
  }
  return tail;
}

}  // namespace

// The minutes' sum's decodes, each marked as averaged.
std::string AveragedLines(const CheckReport& report, const std::string& minute) {
  std::string out;
  for (std::size_t k = 0; k < report.averaged.size(); ++k) {
    // A copy, since the report is const and the minute has to be set for the line.
    DecodeReport decode = report.averaged[k];
    decode.minute = minute;
    // averaged_minutes runs parallel to averaged: the same index must hold the count for the same
    // decode.
    out += FormatDecodeLine(report, decode) + "  averaged over " +
           std::to_string(report.averaged_minutes[k]) + " minutes\n";
  }
  return out;
}

std::string FormatMinuteLines(const CheckReport& report,
                              const MinuteNotes& notes) {
  const std::string minute = UtcText(notes.utc, "%H%M");
  // Tail follows without a separator of its own because its parts bring theirs: "; " before the
  // expected message, two spaces before the rest.
  if (report.decodes.empty()) {
    return minute + "  nothing decoded" + Tail(report, notes) + "\n" +
           AveragedLines(report, minute);
  }
  std::string out;
  for (std::size_t k = 0; k < report.decodes.size(); ++k) {
    DecodeReport decode = report.decodes[k];
    decode.minute = minute;
    out += FormatDecodeLine(report, decode);
    // The tail tells of the minute, not of one decode, so it is written once, however many decodes
    // follow.
    if (k == 0) out += Tail(report, notes);
    out += "\n";
  }
  return out + AveragedLines(report, minute);
}

std::string FormatMinuteJson(const CheckReport& report,
                             const MinuteNotes& notes) {
  // The report's object is spliced, not parsed: its opening brace is dropped and head, which ends
  // in ", ", takes its place. FormatJson must therefore return an object that starts with "{" at
  // its first character and has at least one member.
  std::string json = FormatJson(report);
  std::string head = "{\"utc\": \"" + IsoUtc(notes.utc) + "\", ";
  if (notes.lost_ms > 0) {
    // Rounded to whole milliseconds, so 12.6 is logged as 13.
    head += "\"lost_ms\": " + std::to_string(std::lround(notes.lost_ms)) + ", ";
  }
  return head + json.substr(1);
}

}  // namespace beaconbench
