// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/dsp/ramp.h"

#include <fftw3.h>

#include <cmath>
#include <numbers>

namespace beaconbench {

std::vector<std::complex<float>> AnalyticSignal(std::span<const float> x) {
  const int n = static_cast<int>(x.size());
  std::vector<std::complex<float>> z(x.begin(), x.end());
  if (n < 2) return z;
  auto* data = reinterpret_cast<fftwf_complex*>(z.data());
  const fftwf_plan forward =
      fftwf_plan_dft_1d(n, data, data, FFTW_FORWARD, FFTW_ESTIMATE);
  const fftwf_plan backward =
      fftwf_plan_dft_1d(n, data, data, FFTW_BACKWARD, FFTW_ESTIMATE);
  fftwf_execute(forward);
  // Bin 0 (and n / 2 for even n) stays; FFTW's inverse is unscaled.
  const float scale = 1.0f / n;
  z[0] *= scale;
  for (int k = 1; k < n; ++k) {
    if (2 * k < n) {
      z[k] *= 2 * scale;
    } else if (2 * k == n) {
      z[k] *= scale;
    } else {
      z[k] = 0;
    }
  }
  fftwf_execute(backward);
  fftwf_destroy_plan(forward);
  fftwf_destroy_plan(backward);
  return z;
}

std::vector<float> RemoveRamp(std::span<const std::complex<float>> z,
                              double rate, double hz_per_s, double t0) {
  std::vector<float> y(z.size());
  for (std::size_t n = 0; n < z.size(); ++n) {
    const double t = n / rate - t0;
    const double phase = -std::numbers::pi * hz_per_s * t * t;
    const std::complex<float> turn(static_cast<float>(std::cos(phase)),
                                   static_cast<float>(std::sin(phase)));
    y[n] = (z[n] * turn).real();
  }
  return y;
}

}  // namespace beaconbench
