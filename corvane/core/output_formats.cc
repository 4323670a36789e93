// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/output_formats.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "core/numbers.h"

namespace corvane {
namespace {

constexpr std::string_view kCrLf = "\r\n";

// The listing's lines, without their line ends.
std::vector<std::string_view> ListingLines(std::string_view listing) {
  std::vector<std::string_view> lines;
  while (!listing.empty()) {
    const std::size_t end = listing.find(kCrLf);
    lines.push_back(listing.substr(0, end));
    if (end == std::string_view::npos) break;
    listing.remove_prefix(end + kCrLf.size());
  }
  return lines;
}

// The comment of a listing line: what follows its first semicolon, less
// the blanks in front.
std::string_view CommentOf(std::string_view line) {
  std::string_view comment = line.substr(line.find(';') + 1);
  while (comment.starts_with(' ')) comment.remove_prefix(1);
  return comment;
}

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

}  // namespace

std::string RenderAsmInclude(const RunOutcome& outcome) {
  std::string text;
  for (const std::string_view line : ListingLines(outcome.form.Text1)) {
    if (line.starts_with("Resolution")) text += "; ";
    text += line;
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
  if (outcome.failed_step != RunStep::kNone) return {};
  const std::vector<std::string_view> lines = ListingLines(outcome.form.Text1);
  std::string text = "/* DDS tuning words by corvane: ";
  text += CommentOf(lines.front());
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
    char word[16];
    std::snprintf(word, sizeof word, "0x%08Xu",
                  static_cast<unsigned>(
                      static_cast<std::uint32_t>(outcome.tones[i].word)));
    text += "    ";
    text += word;
    text += ", /* ";
    text += CommentOf(lines[1 + i]);
    text += " */\n";
  }
  text += "};\n\n/* ";
  text += lines.back();
  text += " */\n/* SSB Carrier, Tuning Point ";
  text += outcome.form.SSBCarrier.text;
  text += " MHz */\n\n#endif /* DDS_TUNING_WORDS_H */\n";
  return text;
}

std::string RenderJson(const RunOutcome& outcome, bool needs_check) {
  const bool failed = outcome.failed_step != RunStep::kNone;
  const auto number = [failed](double value) {
    return failed ? std::string("null") : JsonNumber(value);
  };
  const auto list = [failed](const std::vector<std::string>& items) {
    if (failed) return std::string("null");
    std::string text = "[";
    for (std::size_t k = 0; k < items.size(); ++k) {
      if (k > 0) text += ", ";
      text += items[k];
    }
    return text + "]";
  };
  std::vector<std::string> words, rf_mhz;
  for (const ToneResult& tone : outcome.tones) {
    words.push_back(std::to_string(static_cast<std::uint32_t>(tone.word)));
    rf_mhz.push_back(JsonNumber(tone.rf_mhz));
  }
  const Form& form = outcome.form;
  std::string text = "{\n";
  text += "  \"configuration\": " + JsonString(ChosenText(form.Config)) + ",\n";
  text += "  \"submode\": " + JsonString(ChosenText(form.JTMode)) + ",\n";
  text += "  \"fref_mhz\": " + number(outcome.fref_hz / 1000000) + ",\n";
  text += "  \"words\": " + list(words) + ",\n";
  text += "  \"tone_rf_mhz\": " + list(rf_mhz) + ",\n";
  text += "  \"resolution_hz\": " + number(outcome.resolution) + ",\n";
  text += "  \"warning\": " +
          (form.Warning.visible ? JsonString(form.Warning.caption)
                                : std::string("null")) +
          ",\n";
  text += "  \"ssb_carrier_mhz\": " + number(outcome.ssb_carrier_mhz) + ",\n";
  text += "  \"status\": ";
  if (failed) {
    text += "\"failed\",\n  \"failure\": " + JsonString(FailureReport(outcome));
  } else {
    text += needs_check ? "\"check\"" : "\"ok\"";
  }
  text += "\n}\n";
  return text;
}

}  // namespace corvane
