// SPDX-License-Identifier: GPL-3.0-or-later
// beaconbench: the sound of a beacon and the check of its recording, one
// subcommand each.
#include <cstdio>
#include <span>
#include <string_view>
#include <vector>

#include "beaconbench/check/check_run.h"
#include "beaconbench/listen/listen_run.h"
#include "beaconbench/sound/sound_run.h"

namespace beaconbench {
namespace {

// Hands the command line to one of three subcommands and makes its result the exit status. main
// drops the program's name and passes the other words to Run, which answers --help and --version
// itself and otherwise looks the first word up in a table. The function found there gets the words
// after its own name, so it parses its options without knowing how it was called. Help that was
// asked for goes to stdout; a missing or unknown command is told on stderr and ends with status 2.
constexpr char UsageText[] =
    "Usage: beaconbench sound [OPTION...] MESSAGE...\n"
    "       beaconbench check [OPTION...] FILE.wav\n"
    "       beaconbench listen [OPTION...] - | --device NAME\n"
    "       beaconbench --help | --version\n"
    "\n"
    "  sound   write the beacon's minute as a WAV file, as a receiver\n"
    "          hears it\n"
    "  check   decode a recording of the beacon and say what is wrong\n"
    "  listen  watch the beacon minute by minute from a sound card or a\n"
    "          stream\n"
    "\n"
    "'beaconbench COMMAND --help' tells more of each. See beaconbench(1).\n";

struct Subcommand {
  std::string_view name;
  int (*run)(std::span<const std::string_view> words);
};

constexpr Subcommand Subcommands[] = {
    {"sound", RunSound},
    {"check", RunCheck},
    {"listen", RunListen},
};

int Run(std::span<const std::string_view> words) {
  if (words.empty()) {
    std::fputs(UsageText, stderr);
    return 2;
  }
  const std::string_view first = words[0];
  if (first == "--help" || first == "-h") {
    std::fputs(UsageText, stdout);
    // stdout is buffered, so a full disk or closed pipe may not show until the flush; flushing
    // here lets the exit status report it.
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (first == "--version") {
    std::puts("beaconbench " BEACONBENCH_VERSION);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  for (const Subcommand& subcommand : Subcommands) {
    if (subcommand.name == first) return subcommand.run(words.subspan(1));
  }
  // A string_view need not end in a NUL, so its length goes along as the precision of %.*s, which
  // takes an int.
  std::fprintf(stderr,
               "beaconbench: '%.*s' is no command; use sound, check or listen\n"
               "Try 'beaconbench --help' for more information.\n",
               static_cast<int>(first.size()), first.data());
  return 2;
}

}  // namespace
}  // namespace beaconbench

int main(int argc, char** argv) {
  const std::vector<std::string_view> words(argv + 1, argv + argc);
  return beaconbench::Run(words);
}
