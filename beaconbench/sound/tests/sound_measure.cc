// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/sound/tests/sound_measure.h"

#include <fftw3.h>
#include <sndfile.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace beaconbench {
namespace {

// Reads a WAV file into samples, finds where it sounds, and measures tones and keying inside those
// stretches. ReadWav supplies the samples and SoundingRanges cuts them into the half-open ranges
// that the frequency and key functions take. Those functions convert between samples and hertz
// with the fixed Rate, not with the sample_rate that ReadWav reports, so a caller has to check
// that rate first.
constexpr int Rate = 12000;

// The half-sample offset makes the window symmetric and nonzero at both ends: length 4 gives
// 0.146, 0.854, 0.854, 0.146.
double Hann(std::size_t n, std::size_t length) {
  return 0.5 - 0.5 * std::cos(2 * std::numbers::pi * (n + 0.5) /
                              static_cast<double>(length));
}

// The power of `hz` in the Hann-windowed range.
double WindowedPower(const std::vector<std::int16_t>& samples,
                     SampleRange range, double hz) {
  const std::size_t length = range.end - range.begin;
  std::complex<double> sum = 0;
  const std::complex<double> turn =
      std::polar(1.0, -2 * std::numbers::pi * hz / Rate);
  std::complex<double> rotor = 1;
  for (std::size_t n = 0; n < length; ++n) {
    sum += rotor * (Hann(n, length) * samples[range.begin + n]);
    rotor *= turn;
  }
  // The squared magnitude drops the phase, so pieces that start at different phases can be added
  // as powers.
  return std::norm(sum);
}

}  // namespace

WavSound ReadWav(const std::string& path) {
  WavSound sound;
  // libsndfile expects a zeroed format field when it opens a file for reading.
  SF_INFO info = {};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) return sound;
  sound.sample_rate = info.samplerate;
  sound.channels = info.channels;
  sound.pcm16 = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV &&
                (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16;
  sound.samples.resize(static_cast<std::size_t>(info.frames * info.channels));
  // Shrinks the vector to the items really read, so a short read leaves no made-up zeros at the
  // end.
  sound.samples.resize(static_cast<std::size_t>(
      sf_read_short(file, sound.samples.data(),
                    static_cast<sf_count_t>(sound.samples.size()))));
  sf_close(file);
  return sound;
}

std::vector<SampleRange> SoundingRanges(
    const std::vector<std::int16_t>& samples, std::size_t min_gap) {
  std::vector<SampleRange> ranges;
  std::size_t n = 0;
  while (n < samples.size()) {
    while (n < samples.size() && samples[n] == 0) ++n;
    if (n == samples.size()) break;
    SampleRange range{n, n};
    std::size_t zeros = 0;
    // With min_gap 2, the samples 0 5 0 7 0 0 0 give the range 1 to 4: the lone zero stays inside,
    // and the closing zeros are taken off again. min_gap must be at least 1, or n would not
    // advance here.
    while (n < samples.size() && zeros < min_gap) {
      zeros = samples[n] == 0 ? zeros + 1 : 0;
      ++n;
    }
    range.end = n - zeros;
    ranges.push_back(range);
  }
  return ranges;
}

double ToneFrequency(const std::vector<std::int16_t>& samples,
                     SampleRange range, double guess_hz, double search_hz) {
  const std::size_t length = range.end - range.begin;
  // A power of two from 8 up to just under 16 times the length: 24000 samples give 262144 points
  // and bins of 0.046 Hz.
  std::size_t size = 1;
  while (size < 8 * length) size *= 2;
  double* in = fftw_alloc_real(size);
  fftw_complex* out = fftw_alloc_complex(size / 2 + 1);
  fftw_plan plan =
      fftw_plan_dft_r2c_1d(static_cast<int>(size), in, out, FFTW_ESTIMATE);
  for (std::size_t n = 0; n < size; ++n) {
    in[n] = n < length ? Hann(n, length) * samples[range.begin + n] : 0;
  }
  fftw_execute(plan);
  const double bin_hz = static_cast<double>(Rate) / size;
  const auto power = [&](std::size_t k) {
    return out[k][0] * out[k][0] + out[k][1] * out[k][1];
  };
  // The search span must stay above bin 0 and below the last bin, because the refinement reads a
  // neighbour on each side of the peak.
  const auto low = static_cast<std::size_t>((guess_hz - search_hz) / bin_hz);
  const auto high = static_cast<std::size_t>((guess_hz + search_hz) / bin_hz);
  std::size_t peak = low;
  for (std::size_t k = low; k <= high; ++k) {
    if (power(k) > power(peak)) peak = k;
  }
  const double a = std::log(power(peak - 1));
  const double b = std::log(power(peak));
  const double c = std::log(power(peak + 1));
  // The parabola's vertex, in bins from the peak: logarithms 1, 3, 2 give +1/6, towards the
  // stronger neighbour.
  const double shift = 0.5 * (a - c) / (a - 2 * b + c);
  fftw_destroy_plan(plan);
  fftw_free(in);
  fftw_free(out);
  return (static_cast<double>(peak) + shift) * bin_hz;
}

double PiecewiseToneFrequency(const std::vector<std::int16_t>& samples,
                              const std::vector<SampleRange>& ranges,
                              double guess_hz, double search_hz) {
  const auto power = [&](double hz) {
    double sum = 0;
    for (const SampleRange& range : ranges) {
      sum += WindowedPower(samples, range, hz);
    }
    return sum;
  };
  // A grid finer than the main lobe of the shortest piece, then a golden
  // section search inside the best grid cell's neighbours.
  std::size_t shortest = ranges.front().end - ranges.front().begin;
  for (const SampleRange& range : ranges) {
    shortest = std::min(shortest, range.end - range.begin);
  }
  // For 2000 samples the step is 0.6 Hz against a main lobe 24 Hz wide. The ranges must be neither
  // missing nor empty.
  const double step = 0.1 * Rate / static_cast<double>(shortest);
  double best = guess_hz - search_hz;
  double best_power = power(best);
  for (double hz = best + step; hz <= guess_hz + search_hz; hz += step) {
    const double p = power(hz);
    if (p > best_power) {
      best = hz;
      best_power = p;
    }
  }
  double low = best - step;
  double high = best + step;
  const double ratio = (std::sqrt(5.0) - 1) / 2;
  // Each pass keeps 0.618 of the bracket, so 1.2 Hz shrinks below 1e-4 Hz in 20 passes.
  while (high - low > 1e-4) {
    const double x1 = high - ratio * (high - low);
    const double x2 = low + ratio * (high - low);
    if (power(x1) > power(x2)) {
      high = x2;
    } else {
      low = x1;
    }
  }
  return (low + high) / 2;
}

double PowerAt(const std::vector<std::int16_t>& samples, SampleRange range,
               double hz) {
  std::complex<double> sum = 0;
  for (std::size_t n = range.begin; n < range.end; ++n) {
    sum +=
        std::polar(static_cast<double>(samples[n]),
                   -2 * std::numbers::pi * hz * static_cast<double>(n) / Rate);
  }
  return std::norm(sum);
}

std::vector<MeasuredRun> ReadFskKey(const std::vector<std::int16_t>& samples,
                                    SampleRange range, double key_up_hz,
                                    double key_down_hz) {
  // In 120 samples, tones of 400 and 800 Hz make 4 and 8 whole cycles, so neither leaks into the
  // other's bin although PowerAt has no window.
  constexpr std::size_t frame = Rate / 100;
  std::vector<MeasuredRun> runs;
  for (std::size_t n = range.begin; n + frame <= range.end; n += frame) {
    const SampleRange piece{n, n + frame};
    // A tie, as in a silent frame, counts as key up.
    const bool down = PowerAt(samples, piece, key_down_hz) >
                      PowerAt(samples, piece, key_up_hz);
    if (runs.empty() || runs.back().down != down) runs.push_back({down, 0});
    runs.back().seconds += static_cast<double>(frame) / Rate;
  }
  return runs;
}

}  // namespace beaconbench
