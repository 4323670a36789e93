// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/core/options.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <ctime>

namespace beaconbench {
namespace {

// Walks a command line word by word, looks options up in the caller's table and passes options and
// operands to callbacks until one returns an error text. The readers further down turn a single
// value into a number, mode or time; those that return a string use empty for success, as the
// scanner expects of its callbacks. No state outlives a call: results leave by return value or
// reference argument.
const OptionName* FindOption(std::span<const OptionName> table,
                             std::string_view name) {
  for (const OptionName& entry : table) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

}  // namespace

ScanResult ScanOptions(std::span<const std::string_view> words,
                       std::span<const OptionName> table,
                       const OnOption& option, const OnOperand& operand) {
  const auto fail = [](std::string error) {
    return ScanResult{.help = false, .error = std::move(error)};
  };
  bool options_end = false;
  for (std::size_t k = 0; k < words.size(); ++k) {
    const std::string_view word = words[k];
    if (options_end || !word.starts_with('-') || word == "-") {
      if (std::string error = operand(word); !error.empty()) {
        return fail(std::move(error));
      }
      continue;
    }
    if (word == "--") {
      options_end = true;
      continue;
    }
    // Only a word with two dashes is split at '='. Otherwise npos makes substr keep the whole
    // word, so "-x=3" is looked up as it stands.
    const std::size_t equals =
        word.starts_with("--") ? word.find('=') : std::string_view::npos;
    const std::string_view name = word.substr(0, equals);
    const OptionName* entry = FindOption(table, name);
    if (entry == nullptr) {
      return fail("unknown option '" + Printable(name) + "'");
    }
    const bool takes_value = entry->kind == OptionKind::kValue;
    std::string_view value;
    if (equals != std::string_view::npos) {
      if (!takes_value) return fail(std::string(name) + " takes no value");
      value = word.substr(equals + 1);
    } else if (takes_value) {
      if (k + 1 == words.size()) {
        return fail(std::string(name) + " needs a value");
      }
      // The next word is taken whatever it starts with, so that "-15" can be a value; the
      // increment keeps the loop from reading it again.
      value = words[++k];
    }
    if (Printable(value) != value) {
      return fail("a control character in the value of " + std::string(name));
    }
    // Words before the help option have already gone to the callbacks, so an error in one of them
    // wins over help.
    if (entry->kind == OptionKind::kHelp) return {.help = true, .error = {}};
    if (std::string error = option(*entry, value); !error.empty()) {
      return fail(std::move(error));
    }
  }
  return {};
}

std::string Printable(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return shown;
}

std::string Quoted(std::string_view name, std::string_view value) {
  return std::string(name) + " '" + Printable(value) + "'";
}

std::optional<double> ReadDecimal(std::string_view text) {
  // from_chars accepts a minus sign but no plus.
  if (text.starts_with('+')) text.remove_prefix(1);
  double value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value);
  // Comparing end with the end of the text refuses "5Hz"; the finite test is needed because
  // from_chars also reads "inf" and "nan".
  if (text.empty() || error != std::errc() ||
      end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (lower(a[k]) != lower(b[k])) return false;
  }
  return true;
}

std::string ReadMode(std::string_view name, std::string_view value,
                     Mode& mode) {
  if (SameLetters(value, "pi4")) {
    mode = Mode::kPi4;
  } else if (SameLetters(value, "jt4")) {
    mode = Mode::kJt4;
  } else {
    return Quoted(name, value) + " names no mode; use pi4 or jt4";
  }
  return {};
}

std::string ReadSubmode(std::string_view name, std::string_view value,
                        char& submode) {
  // Clearing bit 0x20 turns 'g' (0x67) into 'G' (0x47). An empty or longer value becomes 0, which
  // fails the range test.
  const char letter = value.size() == 1 ? value[0] & ~0x20 : 0;
  if (letter < 'A' || letter > 'G') {
    return Quoted(name, value) + " names no JT4 submode; use A to G";
  }
  submode = letter;
  return {};
}

std::optional<double> ReadUtc(std::string_view text) {
  const std::string s(text);
  int year, month, day, hour, minute, used = 0;
  double second;
  // %n stores the number of characters read but does not count towards the result, so six means
  // that every field was filled.
  if (std::sscanf(s.c_str(), "%4d-%2d-%2dT%2d:%2d:%lf%n", &year, &month, &day,
                  &hour, &minute, &second, &used) != 6) {
    return std::nullopt;
  }
  const std::string rest = s.substr(used);
  // The negated range for the seconds also refuses a NaN, which %lf can read; 60 passes, as in a
  // leap second.
  if (!(rest.empty() || rest == "Z") || month < 1 || month > 12 || day < 1 ||
      day > 31 || hour > 23 || minute > 59 || !(second >= 0 && second < 61) ||
      year < 1970) {
    return std::nullopt;
  }
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  // timegm rewrites tm in normal form, which the day test relies on. The seconds stay out of tm so
  // that their fraction survives.
  const std::time_t whole = timegm(&tm);
  // 31 February would come back as 3 March.
  if (tm.tm_mday != day) return std::nullopt;
  return static_cast<double>(whole) + second;
}

std::string ReadStart(std::string_view name, std::string_view value,
                      std::optional<double>& utc) {
  utc = ReadUtc(value);
  if (!utc) {
    return Quoted(name, value) +
           " is no UTC time; give it as 2027-01-02T10:03:00Z";
  }
  return {};
}

std::string UtcText(std::time_t seconds, const char* format) {
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char text[32];
  std::strftime(text, sizeof text, format, &tm);
  return text;
}

std::string IsoUtc(std::time_t seconds) {
  return UtcText(seconds, "%Y-%m-%dT%H:%M:%SZ");
}

}  // namespace beaconbench
