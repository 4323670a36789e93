// SPDX-License-Identifier: GPL-3.0-or-later
// The power spectrum of one frame of a signal at a time, by FFTW.
#ifndef BEACONBENCH_DSP_SPECTRUM_H_
#define BEACONBENCH_DSP_SPECTRUM_H_

#include <memory>
#include <span>
#include <vector>

namespace beaconbench {

enum class SpectrumWindow {
  kRectangle,  // the narrowest main lobe: 1 / L wide
  kHann,       // 0.5 - 0.5 cos(2 pi n / L): sidelobes 31 dB down and
               // falling, a main lobe twice as wide
};

// The power of bin k of a frame of L samples from `start`:
//   P(k) = | sum_{n < L} w(n) x(start + n) e^(-2 pi i k n / N) |^2,
// the frame windowed by w and zero-padded to N >= L points, so that bin k
// lies at k * rate / N Hz; a sample outside the signal counts as silence.
// A tone of amplitude A at a bin's frequency, under the rectangle, gives
// (A L / 2)^2 there. One object holds FFTW's plan (single precision,
// FFTW_ESTIMATE, which costs no time ahead) and its buffers for every
// frame of one size.
class PowerSpectrum {
 public:
  PowerSpectrum(int frame_samples, int fft_size, SpectrumWindow window);
  ~PowerSpectrum();
  PowerSpectrum(const PowerSpectrum&) = delete;
  PowerSpectrum& operator=(const PowerSpectrum&) = delete;

  int frame_samples() const { return frame_samples_; }
  int fft_size() const { return fft_size_; }

  // Bins [first_bin, first_bin + powers.size()) of the frame from `start`
  // into `powers`; each bin must be at most fft_size / 2.
  void Compute(std::span<const float> samples, long start, int first_bin,
               std::span<float> powers);

 private:
  struct Plan;
  int frame_samples_;
  int fft_size_;
  std::vector<float> window_;  // empty for the rectangle
  std::unique_ptr<Plan> plan_;
};

}  // namespace beaconbench

#endif  // BEACONBENCH_DSP_SPECTRUM_H_
