// SPDX-License-Identifier: GPL-3.0-or-later
// The beacon's audio as a receiver in USB passes it on.
#ifndef BEACONBENCH_BEACON_AUDIO_H_
#define BEACONBENCH_BEACON_AUDIO_H_

namespace beaconbench {

// Samples per second of every sound here: the rate the sound writes, the
// rate the check resamples each recording to, and the rate of WSJT-X's
// files, which jt9 and the common decoders read.
inline constexpr int SampleRate = 12000;

}  // namespace beaconbench

#endif  // BEACONBENCH_BEACON_AUDIO_H_
