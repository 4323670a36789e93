// SPDX-License-Identifier: GPL-3.0-or-later
#include "talvor/core/command_line.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace talvor {
namespace {

// Only the ASCII letters A to Z change, whatever the locale; bytes of UTF-8 sequences pass through
// untouched.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// When `text` holds nothing but spaces, or nothing at all, the search gives npos, and the whole of
// it is removed.
void SkipSpaces(std::string_view& text) {
  size_t start = text.find_first_not_of(' ');
  text.remove_prefix(start == std::string_view::npos ? text.size() : start);
}

// Takes the next word off `text`: up to the next space, or, when it begins
// with a double quote, what stands between it and the next one.
std::optional<std::string> TakeWord(std::string_view& text) {
  // There is no escape for a quote inside a quoted word. The closing quote must be followed by a
  // space or the end, so `"a b"c` gives nullopt, as does a quote that is never closed; in both
  // cases `text` stays as it was.
  if (text.starts_with('"')) {
    size_t close = text.find('"', 1);
    if (close == std::string_view::npos) return std::nullopt;
    if (close + 1 < text.size() && text[close + 1] != ' ') return std::nullopt;
    std::string word(text.substr(1, close - 1));
    text.remove_prefix(close + 1);
    return word;
  }
  // The space that ends the word stays in `text`. An empty `text`, or one that begins with a
  // space, gives an empty word, which the caller reports as a missing value.
  std::string word(text.substr(0, text.find(' ')));
  text.remove_prefix(word.size());
  return word;
}

// Without a "=", find gives npos and substr keeps the whole word: "--format=c" and "--format" both
// give "--format".
std::string_view OptionName(std::string_view word) {
  return word.substr(0, word.find('='));
}

std::optional<SymbolFormat> ReadFormat(std::string_view value) {
  const std::string lower = Lower(value);
  if (lower == "inc") return SymbolFormat::kInclude;
  if (lower == "c") return SymbolFormat::kHeader;
  if (lower == "hex") return SymbolFormat::kIntelHex;
  if (lower == "pic16-hex") return SymbolFormat::kPic16Hex;
  if (lower == "json") return SymbolFormat::kJson;
  return std::nullopt;
}

std::optional<Mode> ReadMode(std::string_view value) {
  const std::string lower = Lower(value);
  if (lower == "pi4") return Mode::kPi4;
  if (lower == "jt4") return Mode::kJt4;
  return std::nullopt;
}

// Decimal, or hexadecimal after "0x"; nothing else, no sign.
std::optional<uint16_t> ReadAddress(std::string_view value) {
  unsigned base = 10;
  if (value.starts_with("0x") || value.starts_with("0X")) {
    base = 16;
    value.remove_prefix(2);
  }
  // Catches both an empty value and a bare "0x".
  if (value.empty()) return std::nullopt;
  uint32_t address = 0;
  for (char c : value) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return std::nullopt;
    address = address * base + static_cast<uint32_t>(digit);
    // Testing after each digit keeps `address` at 65499 or less before the next one, so the
    // multiplication by 16 cannot overflow 32 bits however many digits follow. The final cast to
    // 16 bits loses nothing for the same reason.
    if (address > MaxHexAddress) return std::nullopt;
  }
  return static_cast<uint16_t>(address);
}

Command Answer(CommandAction action) {
  Command command;
  command.action = action;
  return command;
}

// `tail` must not be longer than MaxTailBytes on entry, or the unsigned subtraction would wrap.
// JoinCommandTail keeps to this by adding its separating space only while the tail is below the
// cap.
void AppendCapped(std::string& tail, std::string_view text) {
  tail.append(text.substr(0, MaxTailBytes - tail.size()));
}

Command UsageError(std::string error) {
  Command command;
  command.action = CommandAction::kUsageError;
  command.error = "talvor: " + error;
  return command;
}

}  // namespace

// The comparison is exact and in lower case, so "--Format" is not an option, while the values of
// --format and --mode may be in either case.
bool TakesValue(std::string_view word) {
  word = OptionName(word);
  return word == "--format" || word == "--output" || word == "--address" ||
         word == "--mode";
}

std::string DefaultOutputName(Mode mode, SymbolFormat format) {
  const std::string stem = mode == Mode::kJt4 ? "jt4" : "pi4";
  switch (format) {
    case SymbolFormat::kHeader:
      return stem + "_symbols.h";
    case SymbolFormat::kIntelHex:
      return stem + "_symbols.hex";
    case SymbolFormat::kPic16Hex:
      return stem + "_symbols_pic16.hex";
    case SymbolFormat::kJson:
      return stem + "_symbols.json";
    case SymbolFormat::kInclude:
      break;
  }
  return mode == Mode::kJt4 ? "JT4SYMBS.INC" : "PI4SYMBS.INC";
}

SymbolFormat FormatOfName(std::string_view name) {
  size_t dot = name.rfind('.');
  size_t slash = name.find_last_of("/\\");
  // A dot before the last slash or backslash belongs to a folder: "out.hex/symbols" has no
  // extension and gives kInclude. A name ending in ".hex" gives kIntelHex, so kPic16Hex is reached
  // only through --format.
  if (dot == std::string_view::npos ||
      (slash != std::string_view::npos && slash > dot)) {
    return SymbolFormat::kInclude;
  }
  const std::string extension = Lower(name.substr(dot + 1));
  if (extension == "h") return SymbolFormat::kHeader;
  if (extension == "hex") return SymbolFormat::kIntelHex;
  if (extension == "json") return SymbolFormat::kJson;
  return SymbolFormat::kInclude;
}

// For example, the arguments --output, `a b.inc` and ORSEL give `--output "a b.inc" ORSEL`: the
// first sets `value_next`, the second is quoted whole, and the third ends the options. Message
// words after that are joined unquoted.
std::string JoinCommandTail(int argc, const char* const* argv) {
  std::string tail;
  // While options are read, a value that holds a space goes in double
  // quotes, so that it stays one word once the arguments are joined, and
  // so does an empty value, so that it stays a value.
  bool options = false;
  bool value_next = false;
  for (int i = 1; i < argc && tail.size() < MaxTailBytes; ++i) {
    std::string_view arg = argv[i];
    if (tail.empty()) {
      // An argument of spaces only gives npos, which min turns into its size, so it is emptied and
      // skipped. The first argument that is kept decides whether options are looked for at all.
      arg.remove_prefix(std::min(arg.find_first_not_of(' '), arg.size()));
      if (arg.empty()) continue;
      options = TakesValue(arg);
    } else {
      tail.push_back(' ');
    }
    size_t quote_from = std::string_view::npos;
    if (options) {
      if (value_next) {
        value_next = false;
        quote_from = 0;
      } else if (arg == "--" || !arg.starts_with('-')) {
        options = false;
      } else if (size_t equals = arg.find('='); equals != arg.npos) {
        quote_from = equals + 1;
      } else {
        value_next = TakesValue(arg);
      }
    }
    // An argument is copied as it stands when it has no value part, or when that part is neither
    // empty nor holds a space. Otherwise the quotes go around the value alone: `--output=a b`
    // becomes `--output="a b"`, and `--output=` becomes `--output=""`.
    if (quote_from == std::string_view::npos ||
        (arg.size() > quote_from &&
         arg.find(' ', quote_from) == std::string_view::npos)) {
      AppendCapped(tail, arg);
    } else {
      AppendCapped(tail, arg.substr(0, quote_from));
      AppendCapped(tail, "\"");
      AppendCapped(tail, arg.substr(quote_from));
      AppendCapped(tail, "\"");
    }
  }
  return tail;
}

std::wstring_view CommandTail(std::wstring_view command_line) {
  size_t end;
  if (!command_line.empty() && command_line[0] == L'"') {
    end = command_line.find(L'"', 1);
    // A name whose quote is never closed takes the whole line, which leaves an empty tail. Without
    // this test, npos + 1 would wrap to 0 and the name would be kept as part of the tail.
    end = end == std::wstring_view::npos ? command_line.size() : end + 1;
  } else {
    end = 0;
    while (end < command_line.size() &&
           static_cast<uint32_t>(command_line[end]) > 0x20 &&
           command_line[end] != 0x7F) {
      ++end;
    }
  }
  command_line.remove_prefix(end);
  size_t start = command_line.find_first_not_of(L' ');
  return start == std::wstring_view::npos ? std::wstring_view()
                                          : command_line.substr(start);
}

Command ParseCommandTail(std::string_view tail) {
  // Kept from before anything is removed, so that the difference from the current size tells how
  // far the parsing has come.
  const size_t tail_size = tail.size();
  if (tail == "--help" || tail == "-h") return Answer(CommandAction::kHelp);
  if (tail == "--version") return Answer(CommandAction::kVersion);
  std::string_view first_word = tail.substr(0, tail.find(' '));
  if (first_word == "--") {
    tail.remove_prefix(first_word.size());
    SkipSpaces(tail);
  }
  // A first word that does not begin with "-" is the message; so is all
  // that follows a first word "--".
  if (!first_word.starts_with('-') || first_word == "--") {
    Command command;
    command.message = std::string(tail);
    return command;
  }

  std::optional<Mode> mode;
  std::optional<SymbolFormat> format;
  std::optional<std::string> output;
  std::optional<uint16_t> address;
  std::string address_text;
  // Each round takes one option and its value off the front of `tail`. The first error found is
  // returned at once, and --help or --version after valid options returns without the checks below
  // the loop.
  while (true) {
    SkipSpaces(tail);
    if (!tail.starts_with('-')) break;  // the message, or nothing
    std::string_view word = tail.substr(0, tail.find(' '));
    if (word == "--") {
      tail.remove_prefix(word.size());
      SkipSpaces(tail);
      break;
    }
    if (word == "--help" || word == "-h") return Answer(CommandAction::kHelp);
    if (word == "--version") return Answer(CommandAction::kVersion);
    const std::string name(OptionName(word));
    if (!TakesValue(name)) {
      return UsageError("unknown option '" + std::string(word) + "'");
    }
    // Only the name is removed, not `word`, because `word` ends at the first space even inside
    // quotes: for `--output="a b.inc"` it is `--output="a`.
    tail.remove_prefix(name.size());
    if (tail.starts_with('=')) {
      tail.remove_prefix(1);
    } else {
      // Spaces are skipped only in the form without "=", so "--format= c" has an empty value and
      // is refused.
      SkipSpaces(tail);
    }
    std::optional<std::string> value = TakeWord(tail);
    // A value cut off by the cap would name another file; a quoted one
    // cut off has lost its closing quote.
    if ((value && tail_size - tail.size() >= MaxTailBytes) ||
        (!value && tail_size >= MaxTailBytes)) {
      return UsageError(name + " is too long");
    }
    if (!value) return UsageError("unfinished quotes after " + name);
    if (value->empty()) return UsageError(name + " needs a value");
    // The optionals tell an option not yet given from one given with its default value, so "--mode
    // pi4 --mode jt4" is refused too.
    if ((name == "--format" && format) || (name == "--output" && output) ||
        (name == "--address" && address) || (name == "--mode" && mode)) {
      return UsageError(name + " is given twice");
    }
    if (name == "--mode") {
      mode = ReadMode(*value);
      if (!mode) {
        return UsageError("--mode must be pi4 or jt4, not '" + *value + "'");
      }
    } else if (name == "--format") {
      format = ReadFormat(*value);
      if (!format) {
        return UsageError(
            "--format must be inc, c, hex, pic16-hex or json, not '" + *value +
            "'");
      }
    } else if (name == "--output") {
      output = *value;
    } else {
      address = ReadAddress(*value);
      address_text = *value;
      if (!address) {
        return UsageError("--address must be 0 to 65499 (0xFFDB), not '" +
                          *value + "'");
      }
    }
  }

  // An `output` that was not given compares unequal to "-". The tail is also empty after a closing
  // "--" with nothing behind it, so that is refused as well.
  if (output == "-" && tail.empty()) {
    return UsageError("--output - needs the message on the command line");
  }
  Command command;
  command.message = std::string(tail);
  if (mode) command.mode = *mode;
  // An explicit --format wins over the extension: "--format c --output x.hex" writes a C header to
  // x.hex. Mode and format must both be settled before the default file name is chosen from them.
  command.format =
      format ? *format : (output ? FormatOfName(*output) : command.format);
  command.output =
      output ? *output : DefaultOutputName(command.mode, command.format);
  const bool hex = command.format == SymbolFormat::kIntelHex ||
                   command.format == SymbolFormat::kPic16Hex;
  // This looks at the final format, so "--output x.hex --address 16" is accepted without a
  // --format.
  if (address && !hex) {
    return UsageError("--address is only for the hex formats");
  }
  if (command.format == SymbolFormat::kPic16Hex) {
    command.address = Pic16EepromAddress;
  }
  if (address) command.address = *address;
  // ReadAddress allows up to 65499 in either mode, and --mode may follow --address, so the lower
  // limit of jt4 can be tested only here. For example, 65490 passes there and fails here. The
  // default addresses are below the limit, so `address_text` is filled whenever this error is
  // returned.
  if (command.mode == Mode::kJt4 && command.address > MaxJt4HexAddress) {
    return UsageError("--address must be 0 to 65484 (0xFFCC) for jt4, not '" +
                      address_text + "'");
  }
  return command;
}

}  // namespace talvor
