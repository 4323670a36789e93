// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of `beaconbench sound`, read into plain values.
#ifndef BEACONBENCH_SOUND_SOUND_COMMAND_H_
#define BEACONBENCH_SOUND_SOUND_COMMAND_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "beaconbench/beacon/tones.h"
#include "beaconbench/sound/dds_trace_sound.h"
#include "beaconbench/sound/synthesis.h"

namespace beaconbench {

inline constexpr std::string_view SoundUsage =
    "Usage: beaconbench sound [OPTION...] MESSAGE...\n"
    "  or:  beaconbench sound --dds-trace TRACE [OPTION...]\n"
    "Writes the beacon's minute as a receiver in USB hears it: a WAV file,\n"
    "16-bit mono at 12000 samples per second. The words of MESSAGE are\n"
    "sent with one space between them. With a DDS trace, what a simulated\n"
    "beacon told its DDS is heard instead.\n"
    "\n"
    "  --mode pi4|jt4     the data mode (pi4)\n"
    "  --submode A-G      JT4's submode (A)\n"
    "  --ref-tone HZ      reference tone, as corvane plans it (1270)\n"
    "  --up-tone HZ       FSK CW key-up tone (400)\n"
    "  --down-tone HZ     FSK CW key-down tone (800)\n"
    "  --ref800           JT4G with tone 0 at 800 Hz, as corvane's Ref800\n"
    "  --sequence         the whole minute: data, CW identification,\n"
    "                     carrier (the default for PI4)\n"
    "  --no-sequence      the data transmission alone (the default for JT4)\n"
    "  --cw TEXT          the CW identification, such as 'DL0ABC JO62QM';\n"
    "                     needed with the sequence\n"
    "  --cw-wpm N         its speed in words per minute, 5 to 40 (12)\n"
    "  --snr DB           white noise for this SNR in 2500 Hz\n"
    "  --seed N           the noise's seed, for the same noise again\n"
    "  --offset-hz HZ     shift every tone by HZ\n"
    "  --drift HZ         drift linearly by HZ in a minute\n"
    "  --dt S             start S seconds later (earlier when negative)\n"
    "  --dds-trace TRACE  the loads of a DDS trace file, each word heard at\n"
    "                     the frequency corvane's plan gives it; with\n"
    "  --fout MHZ, --mult N, --fref MHZ, --config direct|reverse\n"
    "                     corvane's fields of that plan (2320.1, 24, 250,\n"
    "                     direct)\n"
    "  --ref-multiplier   that plan's reference is an AD9851's 6x multiplier:\n"
    "                     each load needs bit 0 of its control byte\n"
    "  --output FILE      the file to write (beacon.wav), - for standard\n"
    "                     output\n"
    "  --help             this text\n"
    "\n"
    "See beaconbench(1).\n";

enum class SoundAction { kRun, kHelp, kUsageError };

struct SoundCommand {
  SoundAction action = SoundAction::kRun;
  // For kUsageError, one line saying what is wrong.
  std::string error;

  std::string message;
  ToneChoice tones;
  bool sequence = true;
  std::string cw;
  std::optional<double> cw_wpm;  // CwWordsPerMinute when not given
  std::optional<double> snr_db;
  std::optional<std::uint64_t> seed;
  FrequencyShift shift;
  double dt_s = 0;
  std::string output = "beacon.wav";

  // A DDS trace to hear instead of a message, and the rest of corvane's
  // plan for it.
  std::string dds_trace;
  DdsChoice dds;
};

// The words after "sound". Options come as "--name VALUE" or
// "--name=VALUE", anywhere among the message's words; after "--" every
// word is the message's.
SoundCommand ParseSoundCommand(std::span<const std::string_view> words);

}  // namespace beaconbench

#endif  // BEACONBENCH_SOUND_SOUND_COMMAND_H_
