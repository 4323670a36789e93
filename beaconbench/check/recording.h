// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a recording from a WAV file and bringing it to the working rate.
#ifndef BEACONBENCH_CHECK_RECORDING_H_
#define BEACONBENCH_CHECK_RECORDING_H_

#include <string>
#include <vector>

#include "beaconbench/check/transmission.h"

namespace beaconbench {

struct ReadRecordingResult {
  Recording recording;
  // Empty when the file was read; otherwise one line (without its end)
  // naming what the file is and what would be accepted.
  std::string error;
};

// Reads one channel (1 is the first) of a WAV file of 16-bit, 24-bit or
// float samples, mono or stereo, at 11025, 12000, 44100 or 48000 Hz,
// resampled to SampleRate.
ReadRecordingResult ReadRecording(const std::string& path, int channel);

// Samples at from_rate as samples at to_rate: a windowed-sinc low-pass
// filter, flat to 4000 Hz and stopping at 6000 Hz, evaluated at each
// output instant (from a table of its phases, which repeat).
std::vector<float> Resample(std::vector<float> samples, int from_rate,
                            int to_rate);

}  // namespace beaconbench

#endif  // BEACONBENCH_CHECK_RECORDING_H_
