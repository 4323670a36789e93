// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/dsp/ramp.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace beaconbench {
namespace {

// The product of two complex numbers as the textbook writes it:
// std::complex's operator checks for infinities, which cannot arise here.
std::complex<double> Times(std::complex<double> a, std::complex<double> b) {
  return {a.real() * b.real() - a.imag() * b.imag(),
          a.real() * b.imag() + a.imag() * b.real()};
}

// The least length from n on whose only prime factors are 2, 3 and 5:
// FFTW plans and runs those fastest, while a length with a large prime
// factor (a recording of any length) costs several times as much.
int SmoothLength(int n) {
  for (int m = n;; ++m) {
    int rest = m;
    for (const int p : {2, 3, 5}) {
      while (rest % p == 0) rest /= p;
    }
    if (rest == 1) return m;
  }
}

}  // namespace

std::vector<std::complex<float>> AnalyticSignal(std::span<const float> x) {
  if (x.size() < 2) return {x.begin(), x.end()};
  // Zero-padded to a length FFTW takes fast; the padding is cut off again.
  const int n = SmoothLength(static_cast<int>(x.size()));
  std::vector<std::complex<float>> z(static_cast<std::size_t>(n));
  std::copy(x.begin(), x.end(), z.begin());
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
  z.resize(x.size());
  return z;
}

std::vector<float> RemoveRamp(std::span<const std::complex<float>> z,
                              double rate, double hz_per_s, double t0) {
  // The turn e^(-i phase(n)) by recurrence: from sample n to n + 1 it
  // turns by w(n) = e^(-i pi hz_per_s (2 t dt + dt^2)), and w itself by
  // the constant e^(-i 2 pi hz_per_s dt^2), so that a sample costs a few
  // products instead of a cosine and a sine. Both are set exactly at the
  // start of every block, which bounds the rounding they gather.
  constexpr std::size_t kBlock = 4096;
  const double dt = 1 / rate;
  const auto phasor = [](double phase) {
    return std::complex<double>(std::cos(phase), std::sin(phase));
  };
  const std::complex<double> bend =
      phasor(-2 * std::numbers::pi * hz_per_s * dt * dt);
  std::vector<float> y(z.size());
  for (std::size_t first = 0; first < z.size(); first += kBlock) {
    const double t = first / rate - t0;
    std::complex<double> turn = phasor(-std::numbers::pi * hz_per_s * t * t);
    std::complex<double> step =
        phasor(-std::numbers::pi * hz_per_s * (2 * t * dt + dt * dt));
    const std::size_t last = std::min(z.size(), first + kBlock);
    for (std::size_t n = first; n < last; ++n) {
      y[n] = static_cast<float>(z[n].real() * turn.real() -
                                z[n].imag() * turn.imag());
      turn = Times(turn, step);
      step = Times(step, bend);
    }
  }
  return y;
}

}  // namespace beaconbench
