// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a command line of `beaconbench sound` or `beaconbench check`:
// one scanner of options and operands, and the pieces of reading an
// option's value that both share, so that both read a line alike.
#ifndef BEACONBENCH_CORE_OPTIONS_H_
#define BEACONBENCH_CORE_OPTIONS_H_

#include <ctime>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "beaconbench/beacon/modes.h"

namespace beaconbench {

enum class OptionKind {
  kFlag,   // takes no value
  kValue,  // "--name VALUE" or "--name=VALUE"
  kHelp,   // ends the scan: the command's help is wanted
};

// One entry of a command's table of options; `id` is the command's own.
struct OptionName {
  std::string_view name;
  int id;
  OptionKind kind = OptionKind::kFlag;
};

struct ScanResult {
  bool help = false;
  // One line saying what is wrong; empty when nothing is.
  std::string error;
};

// Reads `words` in order against `table`: a word that starts with '-'
// (but "-" alone) is an option, "--name=VALUE" giving a value in the
// same word; after "--" every word is an operand. Calls `option` with the
// entry and its value (empty for a flag) and `operand` with each other
// word; a non-empty text from either is the usage error, and the scan
// stops there. A help option stops it too. An unknown option, a flag
// given a value, a value missing, and a control character in a value are
// usage errors of the scanner's own.
using OnOption =
    std::function<std::string(const OptionName&, std::string_view value)>;
using OnOperand = std::function<std::string(std::string_view word)>;
ScanResult ScanOptions(std::span<const std::string_view> words,
                       std::span<const OptionName> table,
                       const OnOption& option, const OnOperand& operand);

// The text for a message line: a control character would break the line
// or work on the terminal, so each shows as '?'.
std::string Printable(std::string_view text);

// "--name 'value'", the value Printable, for a usage error.
std::string Quoted(std::string_view name, std::string_view value);

// A decimal number and nothing else ("-15", "+0.5", "1e-2"); nullopt for
// anything else, an infinity or a NaN.
std::optional<double> ReadDecimal(std::string_view text);

// Whether `a` and `b` hold the same letters, taking a capital for its
// small letter; anything but A to Z must match exactly.
bool SameLetters(std::string_view a, std::string_view b);

// --mode's value, pi4 or jt4 in any case, into `mode`; returns the usage
// error, or empty.
std::string ReadMode(std::string_view name, std::string_view value, Mode& mode);

// --submode's value, one letter A to G in either case, into `submode` as
// a capital; returns the usage error, or empty.
std::string ReadSubmode(std::string_view name, std::string_view value,
                        char& submode);

// "2027-01-02T10:03:00Z" (seconds may have a fraction; "Z" or nothing
// for UTC) as seconds since 1970; nullopt when it is no such time.
std::optional<double> ReadUtc(std::string_view text);

// A --start's value, as ReadUtc reads it, into `utc`; returns the usage
// error, or empty.
std::string ReadStart(std::string_view name, std::string_view value,
                      std::optional<double>& utc);

// A time in UTC as strftime's `format` writes it (at most 31 characters).
std::string UtcText(std::time_t seconds, const char* format);

// A time as "2027-01-02T10:03:00Z", to the second.
std::string IsoUtc(std::time_t seconds);

}  // namespace beaconbench

#endif  // BEACONBENCH_CORE_OPTIONS_H_
