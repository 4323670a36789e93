// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/print.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/calculate.h"
#include "core/form.h"
#include "core/numbers.h"
#include "core/output_formats.h"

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
  // The options from here on each take a value.
  kField,
  kMode,
  kConfig,
  kFormat,
};

struct OptionName {
  std::string_view name;
  Option option;
  std::string Form::*field = nullptr;  // the text box of a kField option
};

constexpr OptionName kOptionNames[] = {
    {"--print", Option::kPrint},
    {"--help", Option::kHelp},
    {"-h", Option::kHelp},
    {"--version", Option::kVersion},
    {"--ref800", Option::kRef800},
    {"--fout", Option::kField, &Form::Fout},
    {"--mult", Option::kField, &Form::Mult},
    {"--fref", Option::kField, &Form::Fref},
    {"--ref-tone", Option::kField, &Form::RefTone},
    {"--up-tone", Option::kField, &Form::UpTone},
    {"--down-tone", Option::kField, &Form::DownTone},
    {"--aux-tone", Option::kField, &Form::SpTone},
    {"--mode", Option::kMode},
    {"--config", Option::kConfig},
    {"--format", Option::kFormat},
};

const OptionName* FindOption(std::string_view name) {
  for (const OptionName& entry : kOptionNames) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

// One command-line word split into its option and, for "--name=value",
// the value after the equals sign.
struct Word {
  const OptionName* option = nullptr;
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

enum class OutputFormat { kListing, kAsm, kC, kJson };

struct FormatName {
  std::string_view name;
  OutputFormat format;
};

constexpr FormatName kFormatNames[] = {
    {"listing", OutputFormat::kListing},
    {"asm", OutputFormat::kAsm},
    {"c", OutputFormat::kC},
    {"json", OutputFormat::kJson},
};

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

// Sets the form or the format from one option's value; returns 0, or the
// exit status of a usage error.
int Apply(Form& form, OutputFormat& format, const OptionName& option,
          std::string_view value) {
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
        if (NamesEntry(value, names.back())) {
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
      for (const FormatName& entry : kFormatNames) {
        names.push_back(entry.name);
        if (NamesEntry(value, entry.name)) {
          format = entry.format;
          return 0;
        }
      }
      return NoSuchChoice(option.name, value, "format", names);
    }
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

// What makes a completed listing unfit to be used as it stands, one line
// each: a field read as less than its text, a tone whose word a range
// check set to 0, a tone at no positive frequency.
std::vector<std::string> ListingChecks(const RunOutcome& outcome) {
  std::vector<std::string> lines;
  for (const OptionName& option : kOptionNames) {
    if (option.field == nullptr) continue;
    const std::string& text = outcome.form.*option.field;
    const std::optional<double> value = ReadNumber(text);
    // A number too large for a double fails the run, which says so.
    if (IsWholeNumber(text) || !value) continue;
    lines.push_back("corvane: " + std::string(option.name) + " \"" + text +
                    "\" was read as " + ShortestText(*value));
  }
  for (std::size_t i = 0; i < outcome.tones.size(); ++i) {
    const ToneResult& tone = outcome.tones[i];
    const std::string name = "corvane: tone " + std::to_string(i);
    if (!tone.range_warning.empty()) {
      lines.push_back(name +
                      " word set to 0: " + std::string(tone.range_warning));
    } else if (tone.fdds <= 0 || tone.rf_mhz <= 0) {
      lines.push_back(name + " frequency is not above 0: " +
                      FormatNumber(tone.rf_mhz, "0.0######") + " MHz (DDS " +
                      FormatNumber(tone.fdds, "0.0###") + " Hz)");
    }
  }
  return lines;
}

std::string Render(OutputFormat format, const RunOutcome& outcome,
                   bool needs_check) {
  switch (format) {
    case OutputFormat::kAsm:
      return RenderAsmInclude(outcome);
    case OutputFormat::kC:
      return RenderCHeader(outcome);
    case OutputFormat::kJson:
      return RenderJson(outcome, needs_check);
    case OutputFormat::kListing:
      break;
  }
  // The listing exactly as Text1 holds it, and a line end after a whole
  // one.
  return outcome.failed_step == RunStep::kNone ? outcome.form.Text1 + "\r\n"
                                               : outcome.form.Text1;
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
    "  --mode NAME       JT4 submode A to G, or PI4 (D)\n"
    "  --ref800          tick \"JT4G Reference Tone0 = 800Hz\"\n"
    "  --ref-tone TEXT   reference tone, Hz (1270)\n"
    "  --up-tone TEXT    FSK CW key-up tone, Hz (400)\n"
    "  --down-tone TEXT  FSK CW key-down tone, Hz (800)\n"
    "  --aux-tone TEXT   aux tone, Hz (1000)\n"
    "  --config NAME     direct or reverse (direct)\n"
    "  --format NAME     listing, asm (an assembler include), c (a C\n"
    "                    header) or json (listing)\n"
    "  --help            show this help and exit\n"
    "  --version         show the version and exit\n"
    "Names match whatever their case.\n"
    "\n"
    "Exit status: 0 the listing can be used as it is; 3 the run completed\n"
    "but standard error names what to check (a word set to 0, a tone not\n"
    "above 0 Hz, a field not wholly a number); 1 the run failed; 2 usage\n"
    "error.\n";

}  // namespace

bool OpensWindow(int argc, const char* const* argv) {
  return argc == 1 || (argc == 2 && std::string_view(argv[1]) == "--");
}

int PrintMain(int argc, char** argv) {
  // On a terminal, standard output would otherwise be written line by
  // line; the output goes out in one write when it is flushed, before
  // anything is written to standard error.
  std::setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
  Form form = InitialForm();
  OutputFormat format = OutputFormat::kListing;
  bool print = false;
  bool options_ended = false;
  for (int k = 1; k < argc; ++k) {
    const std::string_view arg = argv[k];
    if (!options_ended && arg == "--") {
      options_ended = true;
      continue;
    }
    const Word word = options_ended ? Word{} : SplitWord(arg);
    if (word.option == nullptr) {
      // corvane takes no operands.
      return UsageError(!options_ended && arg.starts_with("-")
                            ? "unknown option"
                            : "unexpected argument",
                        options_ended ? arg : word.name);
    }
    const Option option = word.option->option;
    if (option < Option::kField) {
      if (word.has_value) return UsageError("no value allowed for", word.name);
      if (option == Option::kHelp) {
        return WriteOut(kUsage, "the help") ? 0 : 1;
      }
      if (option == Option::kVersion) {
        return WriteOut("corvane " CORVANE_VERSION "\n", "the version") ? 0 : 1;
      }
      if (option == Option::kPrint) print = true;
      if (option == Option::kRef800) form.Ref800 = 1;
      continue;
    }
    std::string_view value = word.value;
    if (!word.has_value) {
      if (k + 1 == argc) return UsageError("missing value for", word.name);
      value = argv[++k];
    }
    if (int status = Apply(form, format, *word.option, value); status != 0) {
      return status;
    }
  }
  if (!print) return UsageError("missing option", "--print");

  const RunOutcome outcome = Calculate(std::move(form));
  const std::vector<std::string> checks = ListingChecks(outcome);
  if (!WriteOut(Render(format, outcome, !checks.empty()), "the output")) {
    return 1;
  }

  if (outcome.form.Warning.visible) {
    std::fprintf(stderr, "Warning: %s\n", outcome.form.Warning.caption.c_str());
  }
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
