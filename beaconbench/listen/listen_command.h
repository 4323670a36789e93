// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of `beaconbench listen`, read into plain values.
#ifndef BEACONBENCH_LISTEN_LISTEN_COMMAND_H_
#define BEACONBENCH_LISTEN_LISTEN_COMMAND_H_

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "beaconbench/check/check_command.h"
#include "beaconbench/core/options.h"

namespace beaconbench {

// Holds the help text and the plain values that pass from the command-line parser to the run.
// ParseListenCommand fills a ListenCommand, and its action says which of the other fields count.
// The defaults quoted in the text are written out by hand, so a change to a default below, such as
// that of save_limit_mb, has to be made in the text as well.
inline constexpr std::string_view ListenUsage =
    "Usage: beaconbench listen [OPTION...] -\n"
    "       beaconbench listen [OPTION...] --device NAME\n"
    "Watches a beacon: cuts the sound into UTC minutes and after each\n"
    "minute decodes it as check does, one line a minute: UTC, SNR, DT,\n"
    "the frequency of tone 0, the message, the carrier and the CW.\n"
    "\n"
    "  -                   read standard input: a WAV stream, or with\n"
    "                      --rate raw 16-bit little-endian samples\n"
    "  --device NAME       record from this sound card (see --list)\n"
    "  --list              name the sound cards that record\n"
    "  --rate HZ           standard input is raw at HZ: 11025, 12000,\n"
    "                      44100 or 48000 (a card's rate, 48000 first)\n"
    "  --channels N        raw standard input's channels, 1 or 2 (1)\n"
    "  --channel N         the channel to listen to, 1 or 2 (1)\n"
    "  --start UTC         the stream's first sample was taken at UTC,\n"
    "                      such as 2027-01-02T10:03:00Z (else: now)\n"
    "  --clock-offset S    the system clock is S seconds behind UTC\n"
    "  --mode pi4|jt4      the data mode (pi4)\n"
    "  --submode A-G       JT4's submode (A)\n"
    "  --freq HZ           look for tone 0 near HZ only (else 200-3000 Hz)\n"
    "  --tolerance HZ      how near, with --freq (50)\n"
    "  --dial MHZ          the receiver's USB dial: the carrier's error in\n"
    "                      ppm too\n"
    "  --ref-tone HZ       the beacon's reference tone, its carrier (1270)\n"
    "  --up-tone HZ, --down-tone HZ\n"
    "                      its FSK CW tones (400, 800)\n"
    "  --expect MESSAGE    the message the beacon should send: say each\n"
    "                      minute whether it is there below decoding\n"
    "  --average N         also decode the last N minutes summed, as\n"
    "                      check --average does (2 to 60)\n"
    "  --log FILE          append one JSON object a minute to FILE\n"
    "  --save DIR          keep each minute's WAV and waterfall in DIR\n"
    "  --save-limit MB     keep DIR below MB megabytes (1000)\n"
    "  --help              this text\n"
    "\n"
    "See beaconbench(1).\n";

// kRun is the starting value, and it stands only if the parser finds neither another request nor
// an error.
enum class ListenAction { kRun, kList, kHelp, kUsageError };

// The result of parsing. The rules between fields hold for kRun only: with the other actions the
// fields may be partly filled, as parsing returns early.
struct ListenCommand {
  ListenAction action = ListenAction::kRun;
  std::string error;  // for kUsageError, one line

  // The decoder's settings, as check reads them, with --minute.
  CheckCommand check;
  // For a run, exactly one input is set: either this is true or device is not empty.
  bool from_stdin = false;
  std::string device;
  // With --device it is the rate asked of the card instead.
  std::optional<int> raw_rate;  // --rate: standard input is raw
  // Can be 2 only for raw standard input; a run's check.channel never exceeds it there.
  int raw_channels = 1;
  // When the first sample was taken, seconds since 1970 UTC.
  std::optional<double> start_utc;
  // Added to each reading of the system clock: 2 for a clock that is 2 s behind UTC.
  double clock_offset_s = 0;
  // Otherwise a whole number from 2 to 60.
  int average_minutes = 0;  // --average: 0 for none
  std::optional<std::string> log;
  std::optional<std::string> save;
  // Always above 0, and fractions are allowed.
  double save_limit_mb = 1000;
};

// The words after "listen".
ListenCommand ParseListenCommand(std::span<const std::string_view> words);

}  // namespace beaconbench

#endif  // BEACONBENCH_LISTEN_LISTEN_COMMAND_H_
