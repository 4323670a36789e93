// SPDX-License-Identifier: GPL-3.0-or-later
// The Calculate run's result in the forms a firmware build takes besides
// the listing: a PIC assembler include, a C header and JSON. Each is
// rendered from the run's outcome with the listing writer's own pieces of
// text, so each shows what the listing shows.
#ifndef CORVANE_CORE_OUTPUT_FORMATS_H_
#define CORVANE_CORE_OUTPUT_FORMATS_H_

#include <string>
#include <string_view>

#include "corvane/core/calculate.h"

namespace corvane {

enum class OutputFormat { kListing, kAsm, kC, kJson };

// The formats by the names --print, the window's Save and the manual page
// give them.
struct OutputFormatName {
  std::string_view name;
  OutputFormat format;
};
inline constexpr OutputFormatName kOutputFormatNames[] = {
    {"listing", OutputFormat::kListing},
    {"asm", OutputFormat::kAsm},
    {"c", OutputFormat::kC},
    {"json", OutputFormat::kJson},
};

// The formats the windows' Save offers, with the file name extension of
// each.
struct SaveChoice {
  std::string_view label;
  std::string_view extension;
  OutputFormat format;
};
inline constexpr SaveChoice kSaveChoices[] = {
    {"PIC assembler include", "inc", OutputFormat::kAsm},
    {"C header", "h", OutputFormat::kC},
    {"JSON", "json", OutputFormat::kJson},
    {"Listing as shown", "txt", OutputFormat::kListing},
};

// The format a file is saved in: the one its name's extension stands for
// (".inc" or ".asm", ".h", ".json", ".txt"), whatever the case, else
// `chosen`.
OutputFormat FormatForFile(std::string_view path, OutputFormat chosen);

// The listing as an include that gpasm and MPASM assemble as it stands:
// the FreqData line and the `de` lines unchanged, the resolution and the
// SSB carrier tuning point as comment lines; CR LF line ends, one after
// the last line. A failed run gives the lines it wrote, like the listing.
// A completed run that needs a look (NeedsCheck) has its warnings
// (AllWarnings) as comment lines at the head, "; WARNING: ...", wrapped
// at 76 columns.
std::string RenderAsmInclude(const RunOutcome& outcome);

// A C and C++ header holding `static const uint32_t dds_tuning_words[8]`,
// one word a line with the listing's tone comment, the resolution and the
// SSB carrier tuning point in comments; LF line ends. The array is
// declared with DDS_STORAGE, empty unless the includer defines it (as
// PROGMEM on an AVR). A failed run gives no header at all: empty text.
// A run that needs a look starts with its warnings as "// WARNING: ..."
// lines, as the include does.
std::string RenderCHeader(const RunOutcome& outcome);

// One JSON object: "configuration", "submode", "fref_mhz", "words" (the
// eight words as unsigned 32-bit integers), "tone_rf_mhz",
// "tone_on_air_mhz" and "tone_error_hz" (where each word puts its tone on
// the air, and how far that is from its target; null for a word of 0 or
// below), "resolution_hz",
// "warning" (the most serious of the run's warnings, or null), "warnings"
// (all of them, the most serious first), "ssb_carrier_mhz" and "status":
// "ok", "check" when the listing needs a person's look (NeedsCheck), or
// "failed", which adds "failure" (FailureReport) and leaves every number
// null. LF line ends, one after the closing brace.
std::string RenderJson(const RunOutcome& outcome);

// The run in `format`; the listing is Text1 exactly, with a line end
// after it when the run completed.
std::string RenderOutput(OutputFormat format, const RunOutcome& outcome);

}  // namespace corvane

#endif  // CORVANE_CORE_OUTPUT_FORMATS_H_
