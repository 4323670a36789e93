// SPDX-License-Identifier: GPL-3.0-or-later
#include "talvor/core/report_stages.h"

#include <cstdint>
#include <span>

#include "talvor/core/formats.h"

namespace talvor {
namespace {

// One digit to a bit, as one run.
std::string DigitRun(std::span<const uint8_t> values) {
  // Values must be 0 to 9, as each becomes a single character counted up from '0'.
  std::string run;
  for (uint8_t value : values) run.push_back(static_cast<char>('0' + value));
  return run;
}

// Digit cells in rows of 30; the last row is left open.
std::string DigitRows(std::span<const uint8_t> values) {
  std::string rows;
  for (size_t k = 0; k < values.size(); ++k) {
    rows += FormatDigitCell(values[k]);
    // The break follows cells 29, 59 and so on: PI4's 146 symbols make four full rows and an open
    // one of 26.
    if (k % 30 == 29) rows += "\r\n";
  }
  return rows;
}

}  // namespace

// The packed value appears twice, in decimal and in binary. The binary form has no leading zeros,
// so its length varies with the message, unlike JT4's fixed 72 source bits.
ReportStages Pi4ReportStages(const Pi4Encoding& encoding) {
  return {FormatDecimal(encoding.value),
          {{"Packed message    '" + encoding.text + "'",
            FormatBinary(encoding.value)},
           {"Convolved data", DigitRun(encoding.coded)},
           {"Interleaver output (Raw Data", DigitRows(encoding.interleaved)},
           {"Symbols after merging with sync vector",
            DigitRows(encoding.symbols)}}};
}

// Call it for a type of 0 or more: a refused encoding still has its arrays at zero and would be
// shown as stages full of zeros.
ReportStages Jt4ReportStages(const Jt4Encoding& encoding) {
  return {"Message type " + std::to_string(encoding.type) + ", " +
              std::string(Jt4TypeName(encoding.type)),
          {{"Decoded message   '" + encoding.decoded + "'",
            DigitRun(encoding.source_bits)},
           {"Convolved data", DigitRun(encoding.coded)},
           {"Interleaver output", DigitRows(encoding.interleaved)},
           {"Symbols after merging with sync vector",
            DigitRows(encoding.symbols)}}};
}

ReportStages ReportStagesOf(const Encoding& encoding) {
  // Only the member that belongs to the mode is read; a mode other than kJt4 is reported as PI4.
  if (encoding.mode == Mode::kJt4) return Jt4ReportStages(encoding.jt4);
  return Pi4ReportStages(encoding.pi4);
}

}  // namespace talvor
