// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/check/recording.h"

#include <algorithm>
#include <cmath>

#include "beaconbench/check/sample_stream.h"

namespace beaconbench {

// The file goes through the resampler block by block, but the scaling waits until the end, since
// the peak is known only from all the resampled samples.
ReadRecordingResult ReadRecording(const std::string& path, int channel) {
  ReadRecordingResult result;
  SoundReader::Opened opened = SoundReader::Open(path, channel);
  if (!opened.reader) {
    result.error = std::move(opened.error);
    return result;
  }
  SoundReader& reader = *opened.reader;
  StreamResampler resampler(reader.rate(), SampleRate);
  std::vector<float> block(4096);
  std::vector<float>& samples = result.recording.samples;
  // A count of 0 ends the loop; a short block passes on only the samples read.
  while (const std::size_t count = reader.Read(block)) {
    resampler.Push(std::span(block).first(count), samples);
  }
  // The last outputs need inputs past the end, which Finish supplies as silence.
  resampler.Finish(samples);
  float peak = 0;
  for (const float sample : samples) peak = std::max(peak, std::abs(sample));
  // A silent recording is left as it is, with full_scale at its default.
  if (peak > 0) {
    for (float& sample : samples) sample /= peak;
    result.recording.full_scale = peak;
  }
  return result;
}

std::vector<float> Resample(std::vector<float> samples, int from_rate,
                            int to_rate) {
  StreamResampler resampler(from_rate, to_rate);
  std::vector<float> out;
  resampler.Push(samples, out);
  resampler.Finish(out);
  return out;
}

}  // namespace beaconbench
