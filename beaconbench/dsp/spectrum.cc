// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/dsp/spectrum.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace beaconbench {

// The plan is tied to these two buffers, and each Compute overwrites both, so one object cannot
// serve two threads at once.
struct PowerSpectrum::Plan {
  float* in = nullptr;
  fftwf_complex* out = nullptr;
  fftwf_plan plan = nullptr;
};

PowerSpectrum::PowerSpectrum(int frame_samples, int fft_size,
                             SpectrumWindow window)
    : frame_samples_(frame_samples),
      fft_size_(fft_size),
      plan_(std::make_unique<Plan>()) {
  if (window == SpectrumWindow::kHann) {
    window_.resize(static_cast<std::size_t>(frame_samples));
    for (std::size_t n = 0; n < window_.size(); ++n) {
      window_[n] = static_cast<float>(
          0.5 - 0.5 * std::cos(2 * std::numbers::pi * n / frame_samples));
    }
  }
  plan_->in = fftwf_alloc_real(static_cast<std::size_t>(fft_size));
  // A real input's spectrum is conjugate symmetric, so bins 0 to fft_size / 2 hold it all.
  plan_->out = fftwf_alloc_complex(static_cast<std::size_t>(fft_size / 2 + 1));
  plan_->plan = fftwf_plan_dft_r2c_1d(fft_size, plan_->in, plan_->out,
                                      FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
}

PowerSpectrum::~PowerSpectrum() {
  fftwf_destroy_plan(plan_->plan);
  fftwf_free(plan_->out);
  fftwf_free(plan_->in);
}

void PowerSpectrum::Compute(std::span<const float> samples, long start,
                            int first_bin, std::span<float> powers) {
  float* x = plan_->in;
  // Cleared whole each time: the transform may have destroyed the input, and zeros must stand for
  // the padding and for samples outside the signal.
  std::fill(x, x + fft_size_, 0.0f);
  const long count = static_cast<long>(samples.size());
  // With start -3, a frame of 8 and 100 samples, first is 0 and last 5: five samples go to x[3]
  // onwards and x[0] to x[2] stay silent.
  const long first = std::clamp(start, 0L, count);
  const long last = std::clamp(start + frame_samples_, 0L, count);
  std::copy(samples.begin() + first, samples.begin() + last,
            x + (first - start));
  for (std::size_t n = 0; n < window_.size(); ++n) x[n] *= window_[n];
  fftwf_execute(plan_->plan);
  // The size of powers sets how many bins are read; first_bin plus that size must not exceed
  // fft_size / 2 + 1.
  for (std::size_t b = 0; b < powers.size(); ++b) {
    const fftwf_complex& v = plan_->out[first_bin + b];
    powers[b] = v[0] * v[0] + v[1] * v[1];
  }
}

}  // namespace beaconbench
