// SPDX-License-Identifier: GPL-3.0-or-later
// Measuring a sound as an instrument would, independently of how it was
// made: its samples read back by libsndfile, its silences, the frequency
// of a tone by a long FFT, and the key of FSK CW.
#ifndef BEACONBENCH_SOUND_TESTS_SOUND_MEASURE_H_
#define BEACONBENCH_SOUND_TESTS_SOUND_MEASURE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace beaconbench {

struct WavSound {
  int sample_rate = 0;
  int channels = 0;
  bool pcm16 = false;
  std::vector<std::int16_t> samples;
};

// The WAV file read by libsndfile; an empty sound when it cannot be.
WavSound ReadWav(const std::string& path);

// Half-open ranges of samples.
struct SampleRange {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// The stretches of sound between silences: runs of zero samples at least
// min_gap long separate them.
std::vector<SampleRange> SoundingRanges(
    const std::vector<std::int16_t>& samples, std::size_t min_gap);

// The frequency of the strongest tone within search_hz of guess_hz in one
// range: FFTW's FFT of the Hann-windowed range padded to eight times its
// length, the peak refined by a parabola through the logarithms of its
// bin and its neighbours.
double ToneFrequency(const std::vector<std::int16_t>& samples,
                     SampleRange range, double guess_hz, double search_hz);

// The frequency at which the summed power of the Hann-windowed ranges
// peaks, within search_hz of guess_hz: for a tone sent in many short
// pieces (a PI4 symbol, a CW dot) with phases of their own.
double PiecewiseToneFrequency(const std::vector<std::int16_t>& samples,
                              const std::vector<SampleRange>& ranges,
                              double guess_hz, double search_hz);

// The power of `hz` in a range (Goertzel's single DFT bin), unscaled.
double PowerAt(const std::vector<std::int16_t>& samples, SampleRange range,
               double hz);

// Key-down (true) and key-up runs of FSK CW in a range, in seconds: each
// frame of 0.01 s is down when key_down_hz is stronger in it than key_up_hz.
struct MeasuredRun {
  bool down = false;
  double seconds = 0;
};
std::vector<MeasuredRun> ReadFskKey(const std::vector<std::int16_t>& samples,
                                    SampleRange range, double key_up_hz,
                                    double key_down_hz);

}  // namespace beaconbench

#endif  // BEACONBENCH_SOUND_TESTS_SOUND_MEASURE_H_
