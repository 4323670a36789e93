// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of `beaconbench check`, read into plain values.
#ifndef BEACONBENCH_CHECK_CHECK_COMMAND_H_
#define BEACONBENCH_CHECK_CHECK_COMMAND_H_

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "beaconbench/beacon/tones.h"

namespace beaconbench {

inline constexpr std::string_view CheckUsage =
    "Usage: beaconbench check [OPTION...] FILE.wav\n"
    "Decodes the beacon's transmissions in a recording: one line each with\n"
    "its SNR in 2500 Hz, DT, the frequency of tone 0 and the message.\n"
    "Reads WAV files of 8- to 32-bit or float samples, mono or stereo, at\n"
    "8000, 11025, 12000, 22050, 44100, 48000 or 96000 samples per second.\n"
    "\n"
    "  --mode pi4|jt4      the data mode (pi4)\n"
    "  --submode A-G       JT4's submode (A)\n"
    "  --channel N         the channel of a stereo file, 1 or 2 (both)\n"
    "  --minute            the file starts at the start of a minute: DT\n"
    "                      counts from where the minute's transmission\n"
    "                      should start (PI4 second 0, JT4 second 1)\n"
    "  --start UTC         the recording began at UTC\n"
    "                      (2027-01-02T14:15:00Z): each decode's minute\n"
    "                      in UTC\n"
    "  --average           also decode the minutes' transmissions summed:\n"
    "                      a beacon too weak for one minute decodes from\n"
    "                      several\n"
    "  --freq HZ           look for tone 0 near HZ only (else 200-3000 Hz)\n"
    "  --tolerance HZ      how near, with --freq (50)\n"
    "  --dial MHZ          the receiver's USB dial: the carrier's error in ppm\n"
    "  --ref-tone HZ       the beacon's plan, as sound takes it: reference\n"
    "  --up-tone HZ        tone (the carrier, 1270), FSK CW key-up (400) and\n"
    "  --down-tone HZ      key-down (800) tones; where the CW and carrier\n"
    "  --ref800            are looked for and the carrier's error is taken\n"
    "  --expect MESSAGE    the message the beacon should send: compare\n"
    "  --plot FILE.png     draw a waterfall of the recording\n"
    "  --format text|json  the report as lines (text) or one JSON object\n"
    "  --help              this text\n"
    "\n"
    "See beaconbench(1).\n";

enum class CheckAction { kRun, kHelp, kUsageError };
enum class ReportFormat { kText, kJson };

struct CheckCommand {
  CheckAction action = CheckAction::kRun;
  // For kUsageError, one line saying what is wrong.
  std::string error;

  std::string file;
  Mode mode = Mode::kPi4;
  char submode = 'A';
  int channel = 1;
  bool channel_given = false;
  bool minute = false;
  // --start: when the recording's first sample was taken, seconds since
  // 1970 UTC.
  std::optional<double> start_utc;
  // Decode the minutes' soft symbols summed, as well as each minute.
  bool average = false;
  std::optional<double> freq_hz;
  double tolerance_hz = 50;
  // Where tone 0 is looked for: 200 to 3000 Hz, or --freq and
  // --tolerance, kept inside SearchableBand.
  double min_tone0_hz = 200;
  double max_tone0_hz = 3000;
  std::optional<double> dial_mhz;
  // The beacon's tone plan, as `sound` takes it; mode and submode are the
  // check's own. plan_given: a tone option was given, else the plan is
  // the default one, only assumed.
  ToneChoice tones;
  bool plan_given = false;
  std::optional<std::string> expect;
  std::optional<std::string> plot;
  ReportFormat format = ReportFormat::kText;
  // What the check changed of the options, one line each, for the user.
  std::vector<std::string> notes;
};

// Where tone 0 can be searched at all: from 100 Hz, with tone 3 under
// the 4000 Hz to which every accepted rate is resampled flat.
struct Band {
  double min_hz = 0;
  double max_hz = 0;
};
Band SearchableBand(Mode mode, char submode);

// The words after "check". Options come as "--name VALUE" or
// "--name=VALUE", before or after the file; after "--" the next word is
// the file whatever it looks like.
CheckCommand ParseCheckCommand(std::span<const std::string_view> words);

}  // namespace beaconbench

#endif  // BEACONBENCH_CHECK_CHECK_COMMAND_H_
