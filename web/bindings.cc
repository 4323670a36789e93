// SPDX-License-Identifier: GPL-3.0-or-later
// The page's way into the cores: a few C functions that page.js calls
// through the WebAssembly module. Each run leaves its results in numbered
// parts (web_part, web_part_size), bytes exactly as the native programs
// write them; the page decodes them as UTF-8 for showing and offers the
// bytes themselves for download.
#include <emscripten/emscripten.h>

#include <array>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "beaconbench/sound/sound_run.h"
#include "corvane/core/calculate.h"
#include "corvane/core/controls.h"
#include "corvane/core/form.h"
#include "corvane/print/print.h"
#include "talvor/core/command_line.h"
#include "talvor/core/encoding.h"
#include "talvor/core/jt4_encoding.h"
#include "talvor/core/message.h"
#include "talvor/core/report_stages.h"
#include "talvor/core/symbol_formats.h"
#include "talvor/core/utf8.h"
#include "web/form_options.h"

namespace {

// The parts of the last run; what each holds is said where it is set.
std::array<std::string, 4> parts;

void Clear() {
  for (std::string& part : parts) part.clear();
}

// Words from the page, each ended by a NUL, the list by an empty word.
std::vector<std::string> SplitWords(const char* words) {
  std::vector<std::string> list;
  for (const char* p = words; *p != '\0'; p += list.back().size() + 1) {
    list.emplace_back(p);
  }
  return list;
}

// The report's stages as the page shows them: each heading, a unit
// separator, its digits, a record separator; the value's line first, as
// the stage "Packed value" or "Message type", and the byte rows last.
std::string StagesText(const talvor::ReportStages& report,
                       std::string_view value_heading,
                       std::span<const uint8_t> bytes) {
  std::string text;
  const auto add = [&text](std::string_view heading, std::string_view digits) {
    text.append(heading).append("\x1f").append(digits).append("\x1e");
  };
  add(value_heading, report.value_line);
  for (const talvor::ReportStage& stage : report.stages) {
    add(stage.heading, stage.digits);
  }
  add("Packed Hex for export to PIC assembly", talvor::FormatByteRows(bytes));
  return text;
}

// `text` as a JSON string, quotes included.
std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

// The --print option that sets a control, empty for one it does not.
std::string_view OptionOf(std::string_view control) {
  for (const corvane::NumberField& field : corvane::kNumberFields) {
    if (field.control == control) return field.option;
  }
  if (control == "JTMode") return "--mode";
  if (control == "Config") return "--config";
  if (control == "Ref800") return "--ref800";
  return "";
}

constexpr std::string_view kKindNames[] = {"label", "text",  "multiline",
                                           "combo", "check", "button"};

}  // namespace

extern "C" {

// corvane's controls in reading order, as a JSON array: for each its
// name, kind, text, tool tip, focus place, whether hidden at start,
// whether its text starts red, the --print option that sets it, its
// access key (and for a label the control the key takes the focus to)
// and a list's entries. Part 0.
EMSCRIPTEN_KEEPALIVE void web_corvane_controls() {
  Clear();
  std::string& json = parts[0];
  json = "[";
  for (const corvane::Control& control : corvane::FormControls()) {
    if (json.size() > 1) json += ",";
    json += "{\"name\":" + Quoted(control.name) +
            ",\"kind\":" + Quoted(kKindNames[static_cast<int>(control.kind)]) +
            ",\"text\":" + Quoted(control.text) +
            ",\"tooltip\":" + Quoted(control.tooltip) +
            ",\"tab\":" + std::to_string(control.tab_index) +
            ",\"hidden\":" + (control.hidden ? "true" : "false") +
            ",\"red\":" + (control.red_text ? "true" : "false") +
            ",\"option\":" + Quoted(OptionOf(control.name)) + ",\"key\":" +
            Quoted(control.access_key ? std::string(1, control.access_key)
                                      : std::string()) +
            ",\"buddy\":" +
            Quoted(control.kind == corvane::ControlKind::kLabel &&
                           control.access_key
                       ? corvane::BuddyOf(control)
                       : std::string_view()) +
            ",\"entries\":[";
    const auto& entries = corvane::ListEntriesOf(control.name);
    for (size_t k = 0; k < entries.size(); ++k) {
      json += (k > 0 ? "," : "") + Quoted(entries[k].text);
    }
    json += "]}";
  }
  json += "]";
  parts[1] = corvane::kToneLegend;
}

EMSCRIPTEN_KEEPALIVE const char* web_part(int k) { return parts[k].data(); }
EMSCRIPTEN_KEEPALIVE int web_part_size(int k) {
  return static_cast<int>(parts[k].size());
}

// talvor: `message` (UTF-8, as typed) in `mode` and `format` as talvor's
// --mode and --format name them. Parts: 0 the file, 1 what talvor says on
// standard error (the Sent as / Received as note, or why nothing can be
// sent), 2 the report's stages, 3 the file's usual name. Returns talvor's
// exit status: 0, 1 when the message cannot be sent, 2 for a bad option.
// `address`, when not empty, is --address's value.
EMSCRIPTEN_KEEPALIVE int web_talvor(const char* message, const char* mode,
                                    const char* format, const char* address) {
  Clear();
  // The options through talvor's own reading of a command tail, so that
  // the names, the defaults and the refusals are its own; the message
  // itself is passed apart, as typed.
  std::string tail = std::string("--mode=") + mode + " --format=" + format;
  // In quotes, as talvor's command line joins a value with spaces; a
  // quote of its own would end them, and no address holds one.
  if (std::string_view(address).find('"') != std::string_view::npos) {
    parts[1] = std::string("talvor: no address: '") + address + "'";
    return 2;
  }
  if (*address != '\0') tail += std::string(" --address=\"") + address + "\"";
  const talvor::Command command =
      talvor::ParseCommandTail(tail + " --output=- -- ORSEL");
  if (command.action != talvor::CommandAction::kRun) {
    parts[1] = command.error;
    return 2;
  }
  parts[3] = talvor::DefaultOutputName(command.mode, command.format);
  const talvor::Encoding encoding =
      talvor::Encode(command.mode, talvor::ToCodePage(message));
  if (talvor::Refused(encoding)) {
    parts[1] = talvor::Jt4RefusalText(encoding.jt4, encoding.raw, false);
    return 1;
  }
  const bool jt4 = command.mode == talvor::Mode::kJt4;
  parts[1] = jt4 ? talvor::Jt4ReceivedAsNote(encoding.jt4)
                 : talvor::SentAsNotice(encoding.raw, encoding.pi4.text, false);
  parts[0] =
      talvor::FormatSymbolFile(command.format, command.address, encoding);
  parts[2] = StagesText(talvor::ReportStagesOf(encoding),
                        jt4 ? "Message type" : "Packed value",
                        talvor::SymbolBytesOf(encoding));
  return 0;
}

// corvane --print with the words given (such as "--fref", "300"): part 0
// its standard output, part 1 its standard error; returns its exit status.
// page.js collects what the program writes to its standard streams.
EMSCRIPTEN_KEEPALIVE int web_corvane_print(const char* words) {
  Clear();
  std::vector<std::string> list = SplitWords(words);
  std::vector<char*> argv;
  static char name[] = "corvane";
  argv.push_back(name);
  for (std::string& word : list) argv.push_back(word.data());
  argv.push_back(nullptr);
  return corvane::PrintMain(static_cast<int>(argv.size() - 1), argv.data());
}

// The form as the window shows it after Calculate, for the same words as
// web_corvane_print: part 0 the listing, part 1 the warnings (most
// serious first, one a line), part 2 the marked fields' control names,
// one a line, part 3 the SSB carrier tuning point (empty when the run did
// not reach it). Returns 0 for a completed run, 1 for a failed one, 2
// when the words are not the form's.
EMSCRIPTEN_KEEPALIVE int web_corvane_form(const char* words) {
  Clear();
  corvane::Form form = corvane::InitialForm();
  const std::string error = web::ApplyFormWords(SplitWords(words), form);
  if (!error.empty()) {
    parts[1] = error;
    return 2;
  }
  const corvane::RunOutcome outcome = corvane::Calculate(std::move(form));
  const corvane::Form shown = corvane::FormAfterRun(outcome);
  parts[0] = shown.Text1;
  for (const std::string& warning : shown.Warnings) parts[1] += warning + "\n";
  for (std::string_view box : shown.MarkedBoxes) {
    parts[2].append(box).append("\n");
  }
  if (outcome.ssb_step_reached) parts[3] = shown.SSBCarrier.text;
  return outcome.failed_step == corvane::RunStep::kNone ? 0 : 1;
}

// beaconbench sound with the words given (its options and the message,
// as on its command line), its own run writing beacon.wav in the page's
// memory: part 0 the file (empty when none was written); what it says
// goes to its standard streams, which page.js collects. Returns its exit
// status.
EMSCRIPTEN_KEEPALIVE int web_sound(const char* words) {
  Clear();
  std::vector<std::string> list = SplitWords(words);
  list.insert(list.begin(), {"--output", "beacon.wav"});
  const std::vector<std::string_view> views(list.begin(), list.end());
  std::remove("beacon.wav");
  const int status = beaconbench::RunSound(views);
  std::fflush(stdout);
  if (std::FILE* file = std::fopen("beacon.wav", "rb")) {
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
      parts[0].append(buffer, n);
    }
    std::fclose(file);
    std::remove("beacon.wav");
  }
  return status;
}

}  // extern "C"
