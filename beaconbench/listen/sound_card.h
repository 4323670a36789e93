// SPDX-License-Identifier: GPL-3.0-or-later
// Recording from a sound card through PortAudio: the card named by the
// user, at the first of its rates that listen reads, one channel; read on
// a thread of its own, and reopened when it has gone and comes back.
#ifndef BEACONBENCH_LISTEN_SOUND_CARD_H_
#define BEACONBENCH_LISTEN_SOUND_CARD_H_

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace beaconbench {

struct SoundCard;  // PortAudio's stream, opened

struct SoundCardOpened {
  std::string error;  // why it cannot be recorded from, or empty
  std::string name;   // as PortAudio names it
  int rate = 0;
  std::shared_ptr<SoundCard> card;
};

// Opens the card whose name is `name` (or, if none is, the one whose
// name holds it; "default" for the system's), for `channel` (1 or 2), at
// `rate` or else at 48000, 44100 or 12000 Hz, the first it takes.
SoundCardOpened OpenSoundCard(const std::string& name, int channel,
                              std::optional<int> rate);

// Each block of samples of the channel, or a note to say ("... is gone",
// "... is back") with no samples.
using DeliverSamples =
    std::function<void(std::vector<float> samples, std::string note)>;

// Reads the opened card on a thread of its own until the program ends;
// where the card fails (unplugged), says so and opens it again, by name
// and at the same rate, as soon as it is there again.
void StartSoundCard(SoundCardOpened opened, const std::string& name,
                    int channel, DeliverSamples deliver);

// `listen --list`: the cards that record, one a line with their rates;
// returns the exit status.
int ListSoundCards();

}  // namespace beaconbench

#endif  // BEACONBENCH_LISTEN_SOUND_CARD_H_
