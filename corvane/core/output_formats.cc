// SPDX-License-Identifier: GPL-3.0-or-later
#include "corvane/core/output_formats.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "corvane/core/freq_listing.h"
#include "corvane/core/numbers.h"
#include "shared/text/wrap.h"

namespace corvane {
namespace {

// Renders a run's outcome as an assembler include, a C header, JSON or the plain listing, and
// picks the format from a file name's extension. RenderOutput dispatches to the renderers, which
// only read the outcome and borrow the FreqListing functions for texts shared with the listing.
// They treat a failed run differently: the include keeps the lines reached, the header comes out
// empty, and JSON puts null for its numbers and adds the failure.
constexpr std::string_view kCrLf = "\r\n";

// The listing's header comment, as the run wrote it.
std::string HeaderComment(const RunOutcome& outcome) {
  return FreqListing::HeaderComment(ChosenText(outcome.form.Config),
                                    ChosenText(outcome.form.JTMode),
                                    outcome.fref_hz);
}

// Escapes quotes, backslashes and control characters; bytes from 0x80 up pass through unchanged.
// The cast to unsigned char matters there, since with a signed char those bytes would be negative
// and would be taken for control characters.
std::string JsonString(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[7];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + '"';
}

// JSON has no infinities or NaNs.
std::string JsonNumber(double value) {
  return std::isfinite(value) ? ShortestText(value) : "null";
}

// A run whose listing needs a look carries its warnings at the head of
// what leaves the program, as comment lines of `marker`, so that they
// travel with the words into the firmware's source.
std::string WarningHead(const RunOutcome& outcome, std::string_view marker,
                        std::string_view line_end) {
  // A failed run gets no head even if it has warnings, so a partial include starts directly with
  // the FreqData line.
  if (outcome.failed_step != RunStep::kNone || !NeedsCheck(outcome)) return "";
  constexpr int kCommentWidth = 76;
  std::string head;
  for (const std::string& warning : AllWarnings(outcome)) {
    std::string_view lead = "WARNING: ";
    // The marker's width comes off the limit, leaving 74 columns after "; " and 73 after "// ".
    // The lead is wrapped together with the warning, so it appears once per warning, while the
    // marker is repeated on each row to keep continuation rows comments.
    for (const std::string& row : shared::WrapAtWords(
             std::string(lead) + warning,
             kCommentWidth - static_cast<int>(marker.size()))) {
      head += std::string(marker) + row;
      head += line_end;
    }
  }
  return head;
}

}  // namespace

std::string RenderAsmInclude(const RunOutcome& outcome) {
  std::string text;
  // Without a header line there is nothing to include, so not even the warnings are written.
  if (!outcome.listing_begun) return text;
  text += WarningHead(outcome, "; ", kCrLf);
  text +=
      FreqListing::HeaderLine(ChosenText(outcome.form.Config),
                              ChosenText(outcome.form.JTMode), outcome.fref_hz);
  text += kCrLf;
  for (std::size_t i = 0; i < outcome.tones.size(); ++i) {
    const ToneResult& tone = outcome.tones[i];
    text += FreqListing::ToneLine(static_cast<int>(i), tone.word, tone.rf_mhz);
    text += kCrLf;
  }
  if (outcome.resolution_listed) {
    text += kCrLf;
    // ResolutionText carries no comment marker, and the assembler would otherwise try to read the
    // line as code.
    text += "; ";
    text += FreqListing::ResolutionText(outcome.resolution);
    text += kCrLf;
  }
  if (outcome.ssb_step_reached) {
    text += "; SSB Carrier, Tuning Point ";
    text += outcome.form.SSBCarrier.text;
    text += " MHz";
    text += kCrLf;
  }
  return text;
}

std::string RenderCHeader(const RunOutcome& outcome) {
  // A partial table would still compile: C fills missing initializers with zero, so the absent
  // words would silently become 0.
  if (outcome.failed_step != RunStep::kNone) return {};
  std::string text = WarningHead(outcome, "// ", "\n");
  text += "/* DDS tuning words by corvane: ";
  text += HeaderComment(outcome);
  text +=
      " */\n"
      "#ifndef DDS_TUNING_WORDS_H\n"
      "#define DDS_TUNING_WORDS_H\n"
      "\n"
      "#include <stdint.h>\n"
      "\n"
      "/* Where the words are kept: define it as PROGMEM on an AVR. */\n"
      "#ifndef DDS_STORAGE\n"
      "#define DDS_STORAGE\n"
      "#endif\n"
      "\n"
      "static const uint32_t dds_tuning_words[8] DDS_STORAGE = {\n";
  for (std::size_t i = 0; i < outcome.tones.size(); ++i) {
    const ToneResult& tone = outcome.tones[i];
    char word[16];
    // The cast shows a negative word as its two's complement, so -1 becomes 0xFFFFFFFFu. That is
    // 11 characters and the null, within the 16 of the buffer.
    std::snprintf(word, sizeof word, "0x%08Xu",
                  static_cast<unsigned>(static_cast<std::uint32_t>(tone.word)));
    text += "    ";
    text += word;
    // The comma also follows the last word, which C and C++ allow in an initializer list.
    text += ", /* ";
    text += FreqListing::ToneComment(static_cast<int>(i), tone.rf_mhz);
    text += " */\n";
  }
  text += "};\n\n/* ";
  text += FreqListing::ResolutionText(outcome.resolution);
  text += " */\n/* SSB Carrier, Tuning Point ";
  text += outcome.form.SSBCarrier.text;
  text += " MHz */\n\n#endif /* DDS_TUNING_WORDS_H */\n";
  return text;
}

std::string RenderJson(const RunOutcome& outcome) {
  const bool failed = outcome.failed_step != RunStep::kNone;
  // On a failed run the value is ignored, so numbers computed before the failure do not reach the
  // output.
  const auto number = [failed](double value) {
    return failed ? std::string("null") : JsonNumber(value);
  };
  // Joins items that are already JSON text, so it adds no quotes. A failed run gives null for the
  // whole array, not a shorter array.
  const auto list = [failed](const std::vector<std::string>& items) {
    if (failed) return std::string("null");
    std::string text = "[";
    for (std::size_t k = 0; k < items.size(); ++k) {
      if (k > 0) text += ", ";
      text += items[k];
    }
    return text + "]";
  };
  std::vector<std::string> words, rf_mhz, on_air_mhz, error_hz;
  for (const ToneResult& tone : outcome.tones) {
    words.push_back(std::to_string(static_cast<std::uint32_t>(tone.word)));
    rf_mhz.push_back(JsonNumber(tone.rf_mhz));
    // A tone without an on-air frequency gets null here and in error_hz, which keeps the four
    // arrays the same length and index k on the same tone.
    on_air_mhz.push_back(tone.on_air_mhz ? JsonNumber(*tone.on_air_mhz)
                                         : "null");
    error_hz.push_back(tone.on_air_mhz ? JsonNumber(tone.error_hz) : "null");
  }
  const Form& form = outcome.form;
  std::string text = "{\n";
  text += "  \"configuration\": " + JsonString(ChosenText(form.Config)) + ",\n";
  text += "  \"submode\": " + JsonString(ChosenText(form.JTMode)) + ",\n";
  text += "  \"fref_mhz\": " + number(outcome.fref_hz / 1000000) + ",\n";
  text += "  \"words\": " + list(words) + ",\n";
  text += "  \"tone_rf_mhz\": " + list(rf_mhz) + ",\n";
  text += "  \"tone_on_air_mhz\": " + list(on_air_mhz) + ",\n";
  text += "  \"tone_error_hz\": " + list(error_hz) + ",\n";
  text += "  \"resolution_hz\": " + number(outcome.resolution) + ",\n";
  std::string warnings = "[";
  for (const RunWarning& warning : outcome.warnings) {
    // A size above 1 means an entry already follows the opening bracket, so a comma is due.
    if (warnings.size() > 1) warnings += ", ";
    warnings += JsonString(warning.text);
  }
  warnings += "]";
  // Relies on the outcome holding its most serious warning first. Neither this member nor
  // "warnings" goes through the failure lambdas, so a failed run still reports its warnings.
  text += "  \"warning\": " +
          (outcome.warnings.empty() ? std::string("null")
                                    : JsonString(outcome.warnings[0].text)) +
          ",\n";
  text += "  \"warnings\": " + warnings + ",\n";
  text += "  \"ssb_carrier_mhz\": " + number(outcome.ssb_carrier_mhz) + ",\n";
  text += "  \"status\": ";
  if (failed) {
    // The comma before "failure" is written here because that member exists only for failed runs.
    text += "\"failed\",\n  \"failure\": " + JsonString(FailureReport(outcome));
  } else {
    text += NeedsCheck(outcome) ? "\"check\"" : "\"ok\"";
  }
  text += "\n}\n";
  return text;
}

OutputFormat FormatForFile(std::string_view path, OutputFormat chosen) {
  const std::size_t dot = path.rfind('.');
  // A separator after the last dot means the dot belongs to a directory: "out.d/words" has no
  // extension and keeps the chosen format.
  if (dot == std::string_view::npos ||
      path.find_first_of("/\\", dot) != std::string_view::npos) {
    return chosen;
  }
  const std::string_view extension = path.substr(dot + 1);
  // Needs its own test because kSaveChoices lists only "inc" for the assembler format.
  if (NamesEntry(extension, "asm")) return OutputFormat::kAsm;
  for (const SaveChoice& choice : kSaveChoices) {
    if (NamesEntry(extension, choice.extension)) return choice.format;
  }
  return chosen;
}

std::string RenderOutput(OutputFormat format, const RunOutcome& outcome) {
  switch (format) {
    case OutputFormat::kAsm:
      return RenderAsmInclude(outcome);
    case OutputFormat::kC:
      return RenderCHeader(outcome);
    case OutputFormat::kJson:
      return RenderJson(outcome);
    case OutputFormat::kListing:
      break;
  }
  // A completed listing ends in the resolution line, which AddResolution leaves without a line
  // end. A failed run's text is returned exactly as it stands.
  return outcome.failed_step == RunStep::kNone ? outcome.form.Text1 + "\r\n"
                                               : outcome.form.Text1;
}

}  // namespace corvane
