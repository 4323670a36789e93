// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/check/report.h"

#include <cmath>
#include <cstdio>

namespace beaconbench {
namespace {

// The value is rounded only to find out whether it would print as zero: -0.004 to 2 decimals gives
// round(-0.4), which equals 0, so "0.00" is printed and not "-0.00". Other values go to snprintf
// unrounded.
std::string Fixed(double value, int decimals) {
  char text[48];
  // -0.0 would read as a sign where there is none.
  const double rounded = std::round(value * std::pow(10, decimals));
  std::snprintf(text, sizeof text, "%.*f", decimals,
                rounded == 0 ? 0.0 : value);
  return text;
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// A value that was not measured becomes null, so its key stays in the object and a script can tell
// it from a measured 0.
std::string JsonNumber(const std::optional<double>& value, int decimals) {
  return value ? Fixed(*value, decimals) : "null";
}

// A message as the mode sends it has trailing spaces that fill it out.
std::string Trimmed(const std::string& text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// The measurement line under a decode's line: "  tones 1153.27 1387.65
// 1622.02 1856.40 Hz, 6.0001 baud, drift +0.02 Hz".
std::string MeasurementLine(const SignalMeasurement& m) {
  // Without exactly four tones there is no line at all, not even its end, so FormatText can append
  // the result as it is.
  if (m.tones_hz.size() != 4) return {};
  std::string text = "  tones";
  for (const double hz : m.tones_hz) text += " " + Fixed(hz, 2);
  text += " Hz";
  if (m.symbol_rate_baud) {
    text += ", " + Fixed(*m.symbol_rate_baud, 4) + " baud";
  }
  if (m.drift_hz) {
    // The sign is taken from the printed text, not from the number: a drift of -0.001 prints as
    // "0.00" and so becomes "+0.00".
    const std::string drift = Fixed(*m.drift_hz, 2);
    text += ", drift " + (drift[0] == '-' ? drift : "+" + drift) + " Hz";
  }
  if (m.cut_s) {
    text += "; cut: its first " + Fixed(*m.cut_s, 2) +
            " s before the recording";
  }
  return text + "\n";
}

// "ch2  " before a decode's line where both channels decode, "ch1+2  "
// for one in both.
std::string ChannelColumn(const CheckReport& report,
                          const DecodeReport& decode) {
  // The two spaces after the column belong to it, so a line without channels starts directly with
  // its next field.
  if (!report.channels_named || decode.channels.empty()) return {};
  std::string text = "ch";
  for (std::size_t k = 0; k < decode.channels.size(); ++k) {
    if (k > 0) text += '+';
    text += std::to_string(decode.channels[k]);
  }
  return text + "  ";
}

// Unlike ChannelColumn, this does not look at channels_named: the JSON lists the channels whether
// or not the text shows them.
std::string JsonChannels(const DecodeReport& decode) {
  std::string json = "[";
  for (std::size_t k = 0; k < decode.channels.size(); ++k) {
    json += (k > 0 ? ", " : "") + std::to_string(decode.channels[k]);
  }
  return json + "]";
}

// A decode's object in the report's "decodes".
std::string JsonDecode(const DecodeReport& decode, const std::string& mode) {
  // An empty minute becomes null. The tones are listed however many there are, while the text line
  // needs four.
  const Transmission& found = decode.transmission;
  std::string json =
      "{\"message\": " + JsonString(Trimmed(found.message)) +
      ", \"mode\": " + JsonString(mode) + ", \"minute\": " +
      (decode.minute.empty() ? "null" : JsonString(decode.minute)) +
      ", \"channels\": " + JsonChannels(decode) +
      ", \"dt_s\": " + Fixed(decode.dt_seconds, 3) +
      ", \"snr_db\": " + Fixed(found.snr_db, 1) +
      ", \"freq_hz\": " + Fixed(found.tone0_hz, 2) +
      ", \"symbol_errors\": " + std::to_string(found.symbol_errors) +
      ", \"tones_hz\": [";
  for (std::size_t k = 0; k < decode.measured.tones_hz.size(); ++k) {
    if (k > 0) json += ", ";
    json += Fixed(decode.measured.tones_hz[k], 2);
  }
  return json + "], \"symbol_rate_baud\": " +
         JsonNumber(decode.measured.symbol_rate_baud, 4) +
         ", \"drift_hz\": " + JsonNumber(decode.measured.drift_hz, 2) +
         ", \"cut_s\": " + JsonNumber(decode.measured.cut_s, 2) + "}";
}

// The instrument's keys of a report: the CW, the carrier and, with
// --expect, the expected object.
std::string JsonFindings(const CheckReport& report) {
  // The keys come without braces around them, so that FormatJson can place them both in the
  // report's own object and in each channel's. Apart from "expected", each key is written even
  // when its value is null.
  std::string json =
      "\"cw\": " + (report.cw ? JsonString(*report.cw) : "null") +
      ", \"carrier_hz\": " + JsonNumber(report.carrier_hz, 2) +
      ", \"carrier_error_hz\": " + JsonNumber(report.carrier_error_hz, 2) +
      ", \"planned_carrier_hz\": " + JsonNumber(report.planned_carrier_hz, 2) +
      ", \"carrier_plan\": " +
      (report.planned_carrier_hz
           ? JsonString(report.carrier_plan_given ? "given" : "default")
           : std::string("null")) +
      ", \"carrier_error_ppm\": " + JsonNumber(report.carrier_error_ppm, 4) +
      ", \"carrier_drift_hz\": " + JsonNumber(report.carrier_drift_hz, 2);
  // Without an expected message the key is left out, not null; its presence shows that a
  // comparison was made.
  if (report.expected) {
    const ExpectedReport& expected = *report.expected;
    json += std::string(", \"expected\": {\"present\": ") +
            (expected.present ? "true" : "false") +
            ", \"snr_db\": " + JsonNumber(expected.snr_db, 1) +
            ", \"symbol_errors\": " +
            (expected.symbol_errors ? std::to_string(*expected.symbol_errors)
                                    : "null") +
            ", \"fault\": " +
            (expected.fault ? JsonString(*expected.fault) : "null") +
            ", \"faults\": [";
    for (std::size_t k = 0; k < expected.faults.size(); ++k) {
      json += (k > 0 ? ", " : "") + JsonString(expected.faults[k]);
    }
    json += "], \"decoded_instead\": " +
            (expected.decoded_instead ? JsonString(*expected.decoded_instead)
                                      : "null") +
            "}";
  }
  return json;
}

}  // namespace

// The submode counts only for JT4; for PI4 it is ignored, whatever it holds.
std::string ModeName(Mode mode, char submode) {
  return mode == Mode::kPi4 ? std::string("PI4") : std::string("JT4") + submode;
}

std::string FormatDecodeLine(const CheckReport& report,
                             const DecodeReport& decode) {
  // snprintf cuts a line that would not fit, so a very long message loses its end. The strings
  // made in the call's arguments last until the call returns, which keeps their c_str pointers
  // valid.
  char line[200];
  // -0.0 + 0.0 is 0.0: no "-0" for an SNR just under zero.
  std::snprintf(line, sizeof line, "%s%s%3.0f %6s %7s  %s  %s",
                decode.minute.empty() ? "" : (decode.minute + "  ").c_str(),
                ChannelColumn(report, decode).c_str(),
                std::round(decode.transmission.snr_db) + 0.0,
                Fixed(decode.dt_seconds, 2).c_str(),
                Fixed(decode.transmission.tone0_hz, 1).c_str(),
                ModeName(report.mode, report.submode).c_str(),
                Trimmed(decode.transmission.message).c_str());
  return line;
}

// The averages are formatted first because both outcomes need them: they follow the decodes, or
// the line saying that nothing decoded, since a sum of minutes may decode where no single minute
// does.
std::string FormatText(const CheckReport& report) {
  const std::string mode = ModeName(report.mode, report.submode);
  std::string text;
  for (std::size_t i = 0; i < report.averaged.size(); ++i) {
    // averaged and averaged_minutes run in parallel: entry i of one belongs to entry i of the
    // other, so averaged_minutes must be at least as long. FormatJson relies on the same.
    const Transmission& t = report.averaged[i].transmission;
    char line[200];
    std::snprintf(line, sizeof line,
                  "%sAverage of %d minutes: %3.0f %6s %7s  %s  %s\n",
                  ChannelColumn(report, report.averaged[i]).c_str(),
                  report.averaged_minutes[i], std::round(t.snr_db) + 0.0,
                  Fixed(report.averaged[i].dt_seconds, 2).c_str(),
                  Fixed(t.tone0_hz, 1).c_str(), mode.c_str(),
                  Trimmed(t.message).c_str());
    text += line;
  }
  if (report.decodes.empty()) {
    return "No " + mode + " transmission decodes.\n" + text;
  }
  // The finished average lines are set aside so that text can be built anew with the decodes ahead
  // of them.
  const std::string averaged = text;
  text.clear();
  for (const DecodeReport& decode : report.decodes) {
    text += FormatDecodeLine(report, decode) + "\n" +
            MeasurementLine(decode.measured);
  }
  return text + averaged;
}

// The object is put together as text, in a fixed order of keys: decodes, averaged, the findings,
// then by_channel where there is any. Each part brings its own separators, so a new key must keep
// the commas right on both sides.
std::string FormatJson(const CheckReport& report) {
  const std::string mode = ModeName(report.mode, report.submode);
  std::string json = "{\"decodes\": [";
  for (std::size_t i = 0; i < report.decodes.size(); ++i) {
    json += (i > 0 ? ", " : "") + JsonDecode(report.decodes[i], mode);
  }
  json += "], \"averaged\": [";
  for (std::size_t i = 0; i < report.averaged.size(); ++i) {
    const Transmission& t = report.averaged[i].transmission;
    json += std::string(i > 0 ? ", " : "") +
            "{\"message\": " + JsonString(Trimmed(t.message)) +
            ", \"minutes\": " + std::to_string(report.averaged_minutes[i]) +
            ", \"channels\": " + JsonChannels(report.averaged[i]) +
            ", \"dt_s\": " + Fixed(report.averaged[i].dt_seconds, 3) +
            ", \"snr_db\": " + Fixed(t.snr_db, 1) +
            ", \"freq_hz\": " + Fixed(t.tone0_hz, 2) + "}";
  }
  json += "], " + JsonFindings(report);
  // Each channel's own findings, marked as a decode marks its channels.
  if (!report.by_channel.empty()) {
    json += ", \"by_channel\": [";
    for (std::size_t k = 0; k < report.by_channel.size(); ++k) {
      // Only the channel's number and findings are taken from its report; its decodes are not
      // written here, as the list above already names the channels of each decode.
      const CheckReport& channel = report.by_channel[k];
      json += std::string(k > 0 ? ", " : "") + "{\"channels\": [" +
              std::to_string(channel.channel) + "], " + JsonFindings(channel) +
              "}";
    }
    json += "]";
  }
  // The object is closed only here, after the optional by_channel, and ends with a newline.
  return json + "}\n";
}

}  // namespace beaconbench
