// SPDX-License-Identifier: GPL-3.0-or-later
#include "corvane/print/print.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/calculate.h"
#include "corvane/core/form.h"
#include "corvane/core/numbers.h"
#include "corvane/core/output_formats.h"
#include "shared/safe_file/safe_file.h"

#ifndef _WIN32
#include <poll.h>
#include <unistd.h>
#endif

namespace corvane {
namespace {

enum class Option {
  kUnknown,
  kPrint,
  kHelp,
  kVersion,
  kRef800,
  kField,  // a number box of kNumberFields
  kMode,
  kConfig,
  kFormat,
  kOutput,
};

struct OptionName {
  std::string_view name;
  Option option;
  bool takes_value = false;
  std::string Form::*field = nullptr;  // the text box of a kField option
};

// The options besides the number boxes, whose options kNumberFields names.
constexpr OptionName kOptionNames[] = {
    {"--print", Option::kPrint},
    {"--help", Option::kHelp},
    {"-h", Option::kHelp},
    {"--version", Option::kVersion},
    {"--ref800", Option::kRef800},
    {"--mode", Option::kMode, true},
    {"--config", Option::kConfig, true},
    {"--format", Option::kFormat, true},
    {"--output", Option::kOutput, true},
};

std::optional<OptionName> FindOption(std::string_view name) {
  for (const OptionName& entry : kOptionNames) {
    if (entry.name == name) return entry;
  }
  for (const NumberField& field : kNumberFields) {
    if (field.option == name) {
      return OptionName{field.option, Option::kField, true, field.text};
    }
  }
  return std::nullopt;
}

// One command-line word split into its option and, for "--name=value",
// the value after the equals sign.
struct Word {
  std::optional<OptionName> option;
  std::string_view name;
  bool has_value = false;
  std::string_view value;
};

Word SplitWord(std::string_view arg) {
  Word word;
  word.name = arg;
  if (arg.starts_with("--")) {
    const std::size_t equals = arg.find('=');
    if (equals != std::string_view::npos) {
      word.name = arg.substr(0, equals);
      word.value = arg.substr(equals + 1);
      word.has_value = true;
    }
  }
  word.option = FindOption(word.name);
  return word;
}

// The short names of the two configurations, beside the entries' texts.
constexpr std::string_view kConfigNames[] = {"direct", "reverse"};

// "A, B or C".
std::string Choices(const std::vector<std::string_view>& names) {
  std::string text;
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (k > 0) text += k + 1 == names.size() ? " or " : ", ";
    text += names[k];
  }
  return text;
}

constexpr char kHint[] = "Try 'corvane --help' for more information.\n";

int UsageError(const char* what, std::string_view subject) {
  std::fprintf(stderr, "corvane: %s '%.*s'\n", what,
               static_cast<int>(subject.size()), subject.data());
  std::fputs(kHint, stderr);
  return 2;
}

// A value that names no entry of its list.
int NoSuchChoice(std::string_view option, std::string_view value,
                 const char* what, const std::vector<std::string_view>& names) {
  std::fprintf(stderr, "corvane: %.*s '%.*s' names no %s; use %s\n",
               static_cast<int>(option.size()), option.data(),
               static_cast<int>(value.size()), value.data(), what,
               Choices(names).c_str());
  std::fputs(kHint, stderr);
  return 2;
}

bool HoldsControlCharacter(std::string_view value) {
  for (const char c : value) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// Picks entry `index` of the list, as the user would.
void Select(ComboBox& combo, std::size_t index) {
  combo.list_index = static_cast<int>(index);
  combo.text = combo.entries[index].text;
}

// What the command line asks for.
struct Request {
  Form form = InitialForm();
  OutputFormat format = OutputFormat::kListing;
  std::string output = "-";  // the file to write, "-" standard output
  bool print = false;
};

// Sets the request from one option's value; returns 0, or the exit status
// of a usage error.
int Apply(Request& request, const OptionName& option, std::string_view value) {
  Form& form = request.form;
  if (HoldsControlCharacter(value)) {
    return UsageError("a control character in the value of", option.name);
  }
  switch (option.option) {
    case Option::kField:
      form.*option.field = std::string(value);
      return 0;
    case Option::kMode: {
      std::vector<std::string_view> names;
      for (std::size_t k = 0; k < form.JTMode.entries.size(); ++k) {
        names.push_back(form.JTMode.entries[k].text);
        // A JT4 submode by the name the listing's header gives it, JT4G.
        const bool jt4 = form.JTMode.entries[k].item_data > 0;
        if (NamesEntry(value, names.back()) ||
            (jt4 && NamesEntry(value, "JT4" + std::string(names.back())))) {
          Select(form.JTMode, k);
          return 0;
        }
      }
      return NoSuchChoice(option.name, value, "submode", names);
    }
    case Option::kConfig:
      for (std::size_t k = 0; k < form.Config.entries.size(); ++k) {
        if (NamesEntry(value, kConfigNames[k]) ||
            NamesEntry(value, form.Config.entries[k].text)) {
          Select(form.Config, k);
          return 0;
        }
      }
      return NoSuchChoice(option.name, value, "configuration",
                          {std::begin(kConfigNames), std::end(kConfigNames)});
    case Option::kFormat: {
      std::vector<std::string_view> names;
      for (const OutputFormatName& entry : kOutputFormatNames) {
        names.push_back(entry.name);
        if (NamesEntry(value, entry.name)) {
          request.format = entry.format;
          return 0;
        }
      }
      return NoSuchChoice(option.name, value, "format", names);
    }
    case Option::kOutput:
      if (value.empty())
        return UsageError("an empty file name for", option.name);
      request.output = std::string(value);
      return 0;
    default:
      return 0;
  }
}

// Writes all of `text` to standard output. One that does not block is
// waited on while its pipe is full, as a blocking one would be: stdio
// would drop what it could not write at once.
bool WriteAll(std::string_view text) {
#ifdef _WIN32
  std::fwrite(text.data(), 1, text.size(), stdout);
  return std::fflush(stdout) == 0 && !std::ferror(stdout);
#else
  while (!text.empty()) {
    const ssize_t n = write(STDOUT_FILENO, text.data(), text.size());
    if (n >= 0) {
      text.remove_prefix(static_cast<std::size_t>(n));
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd out = {STDOUT_FILENO, POLLOUT, 0};
      poll(&out, 1, -1);
    } else if (errno != EINTR) {
      return false;
    }
  }
  return true;
#endif
}

// Writes `text` to standard output; output that cannot be written, as on
// a full disk, must not pass for written.
bool WriteOut(std::string_view text, const char* what) {
  if (!WriteAll(text)) {
    std::fprintf(stderr, "corvane: cannot write %s to standard output\n", what);
    return false;
  }
  return true;
}

// "3", "3 and 5", "0, 1, 2 and 7".
std::string ToneList(const std::vector<std::size_t>& tones) {
  std::string text;
  for (std::size_t k = 0; k < tones.size(); ++k) {
    if (k > 0) text += k + 1 == tones.size() ? " and " : ", ";
    text += std::to_string(tones[k]);
  }
  return text;
}

// What makes a completed listing unfit to be used as it stands (what
// NeedsCheck finds), one line each: a field read as less than its text,
// the tones whose words a range check set to 0, a tone at no positive
// frequency.
std::vector<std::string> ListingChecks(const RunOutcome& outcome) {
  std::vector<std::string> lines;
  for (const MisreadField& misread : MisreadFields(outcome.form)) {
    lines.push_back("corvane: " + std::string(misread.field->option) + " \"" +
                    outcome.form.*misread.field->text + "\" was read as " +
                    ShortestText(misread.value));
  }
  std::vector<std::size_t> zero_words;
  for (std::size_t i = 0; i < outcome.tones.size(); ++i) {
    if (!outcome.tones[i].range_warning.empty()) zero_words.push_back(i);
  }
  if (!zero_words.empty()) {
    lines.push_back(std::string("corvane: word set to 0 for tone") +
                    (zero_words.size() > 1 ? "s " : " ") +
                    ToneList(zero_words));
  }
  const double tone_error = DataToneError(outcome.tones);
  if (tone_error > ToneErrorLimit(outcome.submode_data)) {
    lines.push_back("corvane: data tones up to " +
                    FormatNumber(tone_error, "0.0#") +
                    " Hz off their spacing, beyond " +
                    FormatNumber(ToneErrorLimit(outcome.submode_data), "0.0#") +
                    " Hz for this mode");
  }
  for (std::size_t i = 0; i < outcome.tones.size(); ++i) {
    const ToneResult& tone = outcome.tones[i];
    if (tone.range_warning.empty() && (tone.fdds <= 0 || tone.rf_mhz <= 0)) {
      lines.push_back("corvane: tone " + std::to_string(i) +
                      " frequency is not above 0: " +
                      FormatNumber(tone.rf_mhz, "0.0######") + " MHz (DDS " +
                      FormatNumber(tone.fdds, "0.0###") + " Hz)");
    }
  }
  return lines;
}

// Writes the output to the file the request names; a failed run leaves
// the file as it was, since a half listing is no include.
bool WriteOutput(const Request& request, const RunOutcome& outcome) {
  const std::string text = RenderOutput(request.format, outcome);
  if (request.output == "-") return WriteOut(text, "the output");
  if (outcome.failed_step != RunStep::kNone) {
    std::fprintf(stderr, "corvane: %s left as it was, as the run failed\n",
                 request.output.c_str());
    return true;
  }
  const std::string error = safe_file::SaveFile(request.output, text);
  if (!error.empty()) {
    std::fprintf(stderr, "corvane: cannot write %s: %s\n",
                 request.output.c_str(), error.c_str());
    return false;
  }
  return true;
}

constexpr char kUsage[] =
    "Usage: corvane --print [OPTION...]\n"
    "Performs one Calculate run without a window: the listing goes to\n"
    "standard output with CR LF line ends; warnings, the SSB carrier\n"
    "tuning point, what to check and failures go to standard error.\n"
    "\n"
    "Each TEXT is read as if typed into the field; unset fields keep\n"
    "their initial texts.\n"
    "  --fout TEXT       output frequency, MHz (2320.1)\n"
    "  --mult TEXT       RF multiplication (24)\n"
    "  --fref TEXT       master reference, MHz (250)\n"
    "  --mode NAME       JT4 submode A to G (or JT4A to JT4G), or PI4 (D)\n"
    "  --ref800          tick \"JT4G Reference Tone0 = 800Hz\"\n"
    "  --ref-tone TEXT   reference tone, Hz (1270)\n"
    "  --up-tone TEXT    FSK CW key-up tone, Hz (400)\n"
    "  --down-tone TEXT  FSK CW key-down tone, Hz (800)\n"
    "  --aux-tone TEXT   aux tone, Hz (1000)\n"
    "  --config NAME     direct or reverse (direct)\n"
    "  --format NAME     listing, asm (an assembler include), c (a C\n"
    "                    header) or json (listing)\n"
    "  --output FILE     write the output to FILE, replaced in one step,\n"
    "                    instead of standard output (-); a failed run\n"
    "                    leaves FILE as it was\n"
    "  --help            show this help and exit\n"
    "  --version         show the version and exit\n"
    "Names match whatever their case.\n"
    "\n"
    "Exit status: 0 the listing can be used as it is; 3 the run completed\n"
    "but standard error names what to check (a word set to 0, a tone not\n"
    "above 0 Hz, data tones off their spacing, a field not wholly a\n"
    "number); 1 the run failed; 2 usage error.\n";

}  // namespace

bool OpensWindow(int argc, const char* const* argv) {
  return argc == 1 || (argc == 2 && std::string_view(argv[1]) == "--");
}

int PrintMain(int argc, char** argv) {
  // On a terminal, standard output would otherwise be written line by
  // line; the output goes out in one write when it is flushed, before
  // anything is written to standard error.
  std::setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
  Request request;
  bool options_ended = false;
  for (int k = 1; k < argc; ++k) {
    const std::string_view arg = argv[k];
    if (!options_ended && arg == "--") {
      options_ended = true;
      continue;
    }
    const Word word = options_ended ? Word{} : SplitWord(arg);
    if (!word.option) {
      // corvane takes no operands.
      return UsageError(!options_ended && arg.starts_with("-")
                            ? "unknown option"
                            : "unexpected argument",
                        options_ended ? arg : word.name);
    }
    const Option option = word.option->option;
    if (!word.option->takes_value) {
      if (word.has_value) return UsageError("no value allowed for", word.name);
      if (option == Option::kHelp) {
        return WriteOut(kUsage, "the help") ? 0 : 1;
      }
      if (option == Option::kVersion) {
        return WriteOut("corvane " CORVANE_VERSION "\n", "the version") ? 0 : 1;
      }
      if (option == Option::kPrint) request.print = true;
      if (option == Option::kRef800) request.form.Ref800 = 1;
      continue;
    }
    std::string_view value = word.value;
    if (!word.has_value) {
      if (k + 1 == argc) return UsageError("missing value for", word.name);
      value = argv[++k];
    }
    if (int status = Apply(request, *word.option, value); status != 0) {
      return status;
    }
  }
  if (!request.print) return UsageError("missing option", "--print");

  const RunOutcome outcome = Calculate(std::move(request.form));
  if (!WriteOutput(request, outcome)) return 1;

  for (const RunWarning& warning : outcome.warnings) {
    std::fprintf(stderr, "Warning: %s\n", warning.text.c_str());
  }
  const std::vector<std::string> checks = ListingChecks(outcome);
  if (outcome.ssb_step_reached) {
    std::fprintf(stderr, "SSB Carrier, Tuning Point %s\n",
                 outcome.form.SSBCarrier.text.c_str());
  }
  for (const std::string& line : checks) {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  if (outcome.failed_step != RunStep::kNone) {
    std::fprintf(stderr, "corvane: %s\n", FailureReport(outcome).c_str());
    return 1;
  }
  return checks.empty() ? 0 : 3;
}

}  // namespace corvane
