// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVOR_CORE_REPORT_STAGES_H_
#define TALVOR_CORE_REPORT_STAGES_H_

#include <string>
#include <vector>

#include "talvor/core/encoding.h"
#include "talvor/core/jt4_encoding.h"

namespace talvor {

// One stage of the encoder as the report shows it: its heading, then its
// digits (a run of bits, or digit cells in rows of 30 with CR LF after
// each full row and the last row left open).
struct ReportStage {
  std::string heading;
  std::string digits;
};

// The report's stages: the line shown in the value's colour (PI4's
// packed value in decimal, JT4's message type), then each stage. The
// console and the web page show these; the byte rows that follow are
// FormatByteRows.
struct ReportStages {
  std::string value_line;
  std::vector<ReportStage> stages;
};

ReportStages Pi4ReportStages(const Pi4Encoding& encoding);
ReportStages Jt4ReportStages(const Jt4Encoding& encoding);
// Those of the message's mode.
ReportStages ReportStagesOf(const Encoding& encoding);

}  // namespace talvor

#endif  // TALVOR_CORE_REPORT_STAGES_H_
