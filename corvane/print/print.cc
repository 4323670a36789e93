#include "print/print.h"

#include <cstring>
#include <string>
#include <string_view>

#include "core/calculate.h"
#include "core/form.h"

namespace corvane {
namespace {

enum class Option {
  kUnknown,
  kPrint,
  kHelp,
  kVersion,
  kRef800,
  kFout,
  kMult,
  kFref,
  kRefTone,
  kUpTone,
  kDownTone,
  kAuxTone,
  kMode,
  kConfig,
};

struct OptionName {
  std::string_view name;
  Option option;
};

constexpr OptionName kOptionNames[] = {
    {"--print", Option::kPrint},
    {"--help", Option::kHelp},
    {"-h", Option::kHelp},
    {"--version", Option::kVersion},
    {"--ref800", Option::kRef800},
    {"--fout", Option::kFout},
    {"--mult", Option::kMult},
    {"--fref", Option::kFref},
    {"--ref-tone", Option::kRefTone},
    {"--up-tone", Option::kUpTone},
    {"--down-tone", Option::kDownTone},
    {"--aux-tone", Option::kAuxTone},
    {"--mode", Option::kMode},
    {"--config", Option::kConfig},
};

Option FindOption(std::string_view name) {
  for (const OptionName& entry : kOptionNames) {
    if (entry.name == name) return entry.option;
  }
  return Option::kUnknown;
}

// The options from kFout on each take a text.
bool TakesValue(Option option) { return option >= Option::kFout; }

// One command-line word split into its option and, for "--name=value",
// the value after the equals sign.
struct Word {
  Option option = Option::kUnknown;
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

// As if the user had picked entry `index`, or, for -1, typed `typed` into
// the box, which leaves no entry selected.
void SelectOrType(ComboBox& combo, int index, std::string_view typed) {
  if (index >= 0 && static_cast<std::size_t>(index) < combo.entries.size()) {
    combo.list_index = index;
    combo.text = combo.entries[static_cast<std::size_t>(index)].text;
  } else {
    combo.list_index = -1;
    combo.text = std::string(typed);
  }
}

void SetMode(ComboBox& combo, std::string_view text) {
  int index = -1;
  for (std::size_t k = 0; k < combo.entries.size(); ++k) {
    if (text == combo.entries[k].text) index = static_cast<int>(k);
  }
  SelectOrType(combo, index, text);
}

void SetConfig(ComboBox& combo, std::string_view text) {
  const int index = text == "direct" ? 0 : text == "reverse" ? 1 : -1;
  SelectOrType(combo, index, text);
}

int UsageError(const char* what, std::string_view subject) {
  std::fprintf(stderr, "corvane: %s '%.*s'\n", what,
               static_cast<int>(subject.size()), subject.data());
  std::fputs("Try 'corvane --help' for more information.\n", stderr);
  return 2;
}

void Apply(Form& form, Option option, std::string_view value) {
  switch (option) {
    case Option::kFout:
      form.Fout = std::string(value);
      break;
    case Option::kMult:
      form.Mult = std::string(value);
      break;
    case Option::kFref:
      form.Fref = std::string(value);
      break;
    case Option::kRefTone:
      form.RefTone = std::string(value);
      break;
    case Option::kUpTone:
      form.UpTone = std::string(value);
      break;
    case Option::kDownTone:
      form.DownTone = std::string(value);
      break;
    case Option::kAuxTone:
      form.SpTone = std::string(value);
      break;
    case Option::kMode:
      SetMode(form.JTMode, value);
      break;
    case Option::kConfig:
      SetConfig(form.Config, value);
      break;
    default:
      break;
  }
}

}  // namespace

bool IsPrintCommand(int argc, char** argv) {
  for (int k = 1; k < argc; ++k) {
    const Word word = SplitWord(argv[k]);
    if (word.option == Option::kPrint || word.option == Option::kHelp ||
        word.option == Option::kVersion) {
      return true;
    }
    if (TakesValue(word.option) && !word.has_value) ++k;
  }
  return false;
}

void PrintUsage(std::FILE* stream) {
  std::fputs(
      "Usage: corvane --print [OPTION...]\n"
      "Performs one Calculate run without a window: the listing goes to\n"
      "standard output with CR LF line ends; warnings, the SSB carrier\n"
      "tuning point and failures go to standard error.\n"
      "\n"
      "Each TEXT is read as if typed into the field; unset fields keep\n"
      "their initial texts.\n"
      "  --fout TEXT       output frequency, MHz (2320.1)\n"
      "  --mult TEXT       RF multiplication (24)\n"
      "  --fref TEXT       master reference, MHz (250)\n"
      "  --mode TEXT       JT4 submode A to G, or PI4 (D)\n"
      "  --ref800          tick \"JT4G Reference Tone0 = 800Hz\"\n"
      "  --ref-tone TEXT   reference tone, Hz (1270)\n"
      "  --up-tone TEXT    FSK CW key-up tone, Hz (400)\n"
      "  --down-tone TEXT  FSK CW key-down tone, Hz (800)\n"
      "  --aux-tone TEXT   aux tone, Hz (1000)\n"
      "  --config TEXT     direct or reverse (direct)\n"
      "  --help            show this help and exit\n"
      "  --version         show the version and exit\n"
      "A --mode or --config TEXT other than those (case matters) is typed\n"
      "into the list's field, which leaves no entry selected.\n"
      "\n"
      "Exit status: 0 run completed, 1 run failed, 2 usage error.\n",
      stream);
}

int PrintMain(int argc, char** argv) {
  // On a terminal, standard output would otherwise be written line by
  // line; the listing goes out in one write when it is flushed below,
  // before anything is written to standard error.
  std::setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
  Form form = InitialForm();
  bool print = false;
  for (int k = 1; k < argc; ++k) {
    const std::string_view arg = argv[k];
    const Word word = SplitWord(arg);
    switch (word.option) {
      case Option::kUnknown:
        return UsageError(
            arg.starts_with("-") ? "unknown option" : "unexpected argument",
            word.name);
      case Option::kHelp:
        PrintUsage(stdout);
        return 0;
      case Option::kVersion:
        std::fputs("corvane " CORVANE_VERSION "\n", stdout);
        return 0;
      case Option::kPrint:
      case Option::kRef800:
        if (word.has_value)
          return UsageError("no value allowed for", word.name);
        if (word.option == Option::kPrint) {
          print = true;
        } else {
          form.Ref800 = 1;
        }
        break;
      default:
        if (word.has_value) {
          Apply(form, word.option, word.value);
        } else if (k + 1 < argc) {
          Apply(form, word.option, argv[++k]);
        } else {
          return UsageError("missing value for", word.name);
        }
        break;
    }
  }
  if (!print) return UsageError("missing option", "--print");

  const RunOutcome outcome = Calculate(std::move(form));
  const std::string& listing = outcome.form.Text1;
  std::fwrite(listing.data(), 1, listing.size(), stdout);
  if (outcome.failed_step == RunStep::kNone) std::fputs("\r\n", stdout);
  // A listing cut short by a full disk must not pass for a good one.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fputs("corvane: cannot write the listing to standard output\n",
               stderr);
    return 1;
  }

  if (outcome.form.Warning.visible) {
    std::fprintf(stderr, "Warning: %s\n", outcome.form.Warning.caption.c_str());
  }
  if (outcome.ssb_step_reached) {
    std::fprintf(stderr, "SSB Carrier, Tuning Point %s\n",
                 outcome.form.SSBCarrier.text.c_str());
  }
  if (outcome.failed_step != RunStep::kNone) {
    std::fprintf(stderr, "corvane: %s (%s)\n",
                 std::string(FailureMessage(outcome.cause)).c_str(),
                 FailureDetail(outcome).c_str());
    return 1;
  }
  return 0;
}

}  // namespace corvane
