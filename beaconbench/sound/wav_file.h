// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef BEACONBENCH_SOUND_WAV_FILE_H_
#define BEACONBENCH_SOUND_WAV_FILE_H_

#include <cstdint>
#include <span>
#include <string>

namespace beaconbench {

// The bytes of a WAV file of the samples: 16-bit PCM, mono, SampleRate,
// made by libsndfile in memory so that the file is written in one piece.
std::string RenderWav(std::span<const std::int16_t> samples);

// The same of samples kept as they are: 32-bit float WAV, in which a
// sample of 1 is full scale and a louder one is kept, not clipped.
std::string RenderFloatWav(std::span<const float> samples);

}  // namespace beaconbench

#endif  // BEACONBENCH_SOUND_WAV_FILE_H_
