// SPDX-License-Identifier: GPL-3.0-or-later
// A signal's power spectrum over time, the one spectrogram of the check:
// the map the search correlates the sync with, the diagnosis searches for
// an expected pattern, the CW reader follows its lines on and the
// waterfall draws.
#ifndef BEACONBENCH_DSP_POWER_MAP_H_
#define BEACONBENCH_DSP_POWER_MAP_H_

#include <cstddef>
#include <span>
#include <vector>

namespace beaconbench {

// What each bin's power is divided by.
enum class PowerMapFloor {
  // The noise floor of each bin on its own (a receiver's passband is not
  // flat).
  kPerBin,
  // One noise floor for the whole map (a tone lasting over half the file
  // stays visible).
  kWholeMap,
  // The median of the floors of the bins within floor_hz of each bin: a
  // tone in a bin for most of the file, but in under half of the bins
  // nearby, stays visible, and a receiver's passband is still flattened.
  kNearbyBins,
  // Nothing: the powers as the spectrum gives them.
  kNone,
};

struct PowerMapLayout {
  int frame_samples = 0;  // each frame's length
  // Frame f starts at sample round((first_frame + f) * hop_samples).
  double hop_samples = 0;
  int first_frame = 0;
  // The frames the map holds; below 0, every whole frame the samples
  // hold from the first. Samples outside the signal count as silence.
  int frame_count = -1;
  // The FFT's length, frame_samples or more (zero-padded); 0 for
  // frame_samples.
  int fft_size = 0;
  double low_hz = 0;   // the map keeps the bins from low_hz
  double high_hz = 0;  // to high_hz, both included
  PowerMapFloor floor = PowerMapFloor::kPerBin;
  double floor_hz = 0;  // kNearbyBins' reach either way
  // A Hann window instead of the rectangle: lower sidelobes for the eye,
  // a wider main lobe for the search.
  bool hann = false;
  // The powers bin by bin, each bin's frames side by side, for a search
  // that sums along time; else frame by frame.
  bool by_bin = false;
};

struct PowerMap {
  double sample_rate = 0;
  PowerMapLayout layout;
  double bin_hz = 0;  // bin spacing: sample_rate / fft_size
  int first_bin = 0;  // FFT bin of column 0
  int frames = 0;
  int bins = 0;
  // frames rows of bins values (bins rows of frames values with
  // layout.by_bin): the power spectrum of each frame (PowerSpectrum), in
  // units of the noise floor of `layout.floor`, the NoiseFloor of a bin
  // over the frames (of the whole map; the median of the bins' nearby).
  std::vector<float> power;
  // With PowerMapFloor::kWholeMap, the floor the spectra were divided
  // by (0 for digital silence), and whether it is only the limit under the
  // strongest bin (a file without noise); 1 and false otherwise.
  double floor = 1;
  bool floor_limited = false;

  float At(int frame, int bin) const { return power[IndexOf(frame, bin)]; }
  std::size_t IndexOf(int frame, int bin) const {
    return layout.by_bin ? static_cast<std::size_t>(bin) * frames + frame
                         : static_cast<std::size_t>(frame) * bins + bin;
  }
  double FrequencyOf(int bin) const { return (first_bin + bin) * bin_hz; }
  // The column nearest to hz (may lie outside the map).
  int BinOf(double hz) const;
  double StartOf(int frame) const {
    return (layout.first_frame + frame) * layout.hop_samples / sample_rate;
  }
  // The noise under the floor as a one-sided power density, in the
  // samples' units squared per Hz. White noise of variance s^2 a sample
  // has E|X(k)|^2 = s^2 sum w(n)^2 in every bin and the density
  // 2 s^2 / rate over 0 to rate / 2, so the density is
  // 2 floor / (rate sum w(n)^2); sum w(n)^2 is L for the rectangle, 3 L / 8
  // for the Hann window.
  double NoiseDensity() const;
};

PowerMap ComputePowerMap(std::span<const float> samples, double sample_rate,
                         const PowerMapLayout& layout);

}  // namespace beaconbench

#endif  // BEACONBENCH_DSP_POWER_MAP_H_
