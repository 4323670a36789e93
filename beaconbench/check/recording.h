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

// Reads the whole of one channel (1 is the first) of a WAV file of 16-bit,
// 24-bit or float samples, mono or stereo, at 11025, 12000, 44100 or
// 48000 Hz, resampled to SampleRate and scaled to a peak of 1. For a
// short file only: a long one is read a minute at a time (MinuteSource).
ReadRecordingResult ReadRecording(const std::string& path, int channel);

// Samples at from_rate as samples at to_rate, all at once
// (StreamResampler).
std::vector<float> Resample(std::vector<float> samples, int from_rate,
                            int to_rate);

}  // namespace beaconbench

#endif  // BEACONBENCH_CHECK_RECORDING_H_
