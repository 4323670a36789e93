// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/check/recording.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numbers>
#include <numeric>

namespace beaconbench {
namespace {

struct SndfileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};

const char kAccepted[] =
    "check reads WAV files of 16-bit, 24-bit or float samples, mono or "
    "stereo, at 11025, 12000, 44100 or 48000 Hz";

std::string SampleName(int subtype) {
  switch (subtype) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
      return "8-bit";
    case SF_FORMAT_PCM_16:
      return "16-bit";
    case SF_FORMAT_PCM_24:
      return "24-bit";
    case SF_FORMAT_PCM_32:
      return "32-bit";
    case SF_FORMAT_FLOAT:
      return "float";
    case SF_FORMAT_DOUBLE:
      return "double";
    case SF_FORMAT_ULAW:
      return "u-law";
    case SF_FORMAT_ALAW:
      return "A-law";
    default:
      return "compressed";
  }
}

// "8-bit WAV, mono, 8000 Hz", as a user would say it.
std::string Describe(const SF_INFO& info) {
  std::string container = "WAV";
  if ((info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_WAV) {
    SF_FORMAT_INFO format{};
    format.format = info.format & SF_FORMAT_TYPEMASK;
    // Such as "FLAC (Free Lossless Audio Codec)": the name before the
    // parenthesis.
    container =
        sf_command(nullptr, SFC_GET_FORMAT_INFO, &format, sizeof format) == 0
            ? std::string(format.name)
            : std::string("sound");
    container = container.substr(0, container.find(" (")) + " file";
  }
  const std::string channels =
      info.channels == 1   ? "mono"
      : info.channels == 2 ? "stereo"
                           : std::to_string(info.channels) + " channels";
  return SampleName(info.format & SF_FORMAT_SUBMASK) + " " + container + ", " +
         channels + ", " + std::to_string(info.samplerate) + " Hz";
}

bool Accepted(const SF_INFO& info) {
  const int subtype = info.format & SF_FORMAT_SUBMASK;
  const int rate = info.samplerate;
  return (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV &&
         (subtype == SF_FORMAT_PCM_16 || subtype == SF_FORMAT_PCM_24 ||
          subtype == SF_FORMAT_FLOAT) &&
         (info.channels == 1 || info.channels == 2) &&
         (rate == 11025 || rate == 12000 || rate == 44100 || rate == 48000);
}

double BesselI0(double x) { return std::cyl_bessel_i(0.0, x); }

}  // namespace

ReadRecordingResult ReadRecording(const std::string& path, int channel) {
  ReadRecordingResult result;
  SF_INFO info{};
  std::unique_ptr<SNDFILE, SndfileCloser> file(
      sf_open(path.c_str(), SFM_READ, &info));
  if (!file) {
    // libsndfile says the same of a missing file as of a locked one;
    // the system's own words tell the user which.
    if (std::FILE* plain = std::fopen(path.c_str(), "rb")) {
      std::fclose(plain);
      result.error = path + ": not a sound file; " + kAccepted;
    } else {
      result.error = "cannot read " + path + ": " + std::strerror(errno);
    }
    return result;
  }
  if (!Accepted(info)) {
    result.error = path + ": " + Describe(info) + "; " + kAccepted;
    return result;
  }
  if (channel < 1 || channel > info.channels) {
    result.error = path + ": " + Describe(info) + " has no channel " +
                   std::to_string(channel);
    return result;
  }
  // A float file may hold any value: a NaN or an infinity is read as
  // silence, and the whole is scaled to a peak of 1 so that no power
  // overflows (the decoder measures everything against the noise, so
  // the scale changes nothing else).
  std::vector<float> samples;
  samples.reserve(static_cast<std::size_t>(info.frames));
  std::vector<float> block(4096 * static_cast<std::size_t>(info.channels));
  float peak = 0;
  for (;;) {
    const sf_count_t frames = sf_readf_float(file.get(), block.data(), 4096);
    if (frames <= 0) break;
    for (sf_count_t f = 0; f < frames; ++f) {
      float sample = block[f * info.channels + (channel - 1)];
      if (!std::isfinite(sample)) sample = 0;
      peak = std::max(peak, std::abs(sample));
      samples.push_back(sample);
    }
  }
  if (peak > 0) {
    for (float& sample : samples) sample /= peak;
  }
  result.recording.samples =
      Resample(std::move(samples), info.samplerate, SampleRate);
  return result;
}

std::vector<float> Resample(std::vector<float> samples, int from_rate,
                            int to_rate) {
  if (from_rate == to_rate) return samples;
  const int common = std::gcd(from_rate, to_rate);
  const long up = to_rate / common;
  const long down = from_rate / common;
  // A Kaiser window for 70 dB of stop band over the 2000 Hz from the
  // pass band's edge to the stop band's (Oppenheim and Schafer, 7.6).
  const double cutoff_hz = 5000;
  const double attenuation_db = 70;
  const double beta = 0.1102 * (attenuation_db - 8.7);
  const double half_seconds =
      (attenuation_db - 8) / (2.285 * 2 * std::numbers::pi * 2000) / 2;
  const int half_taps = static_cast<int>(std::ceil(half_seconds * from_rate));
  const int taps = 2 * half_taps;

  // Output m lies at m * down / up input samples: after input n0 =
  // m * down / up, by the fraction phase / up, phase = m * down % up. Tap
  // i of a phase weighs input n0 - half_taps + 1 + i.
  std::vector<float> table(static_cast<std::size_t>(up) * taps);
  for (long phase = 0; phase < up; ++phase) {
    for (int i = 0; i < taps; ++i) {
      const double lag =
          (static_cast<double>(phase) / up + half_taps - 1 - i) / from_rate;
      const double u = lag / half_seconds;
      const double window =
          std::abs(u) < 1
              ? BesselI0(beta * std::sqrt(1 - u * u)) / BesselI0(beta)
              : 0;
      const double x = 2 * cutoff_hz * lag;
      const double sinc =
          x == 0 ? 1 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
      table[phase * taps + i] =
          static_cast<float>(2 * cutoff_hz * sinc * window / from_rate);
    }
  }
  const long in_count = static_cast<long>(samples.size());
  const long out_count = in_count * up / down;
  std::vector<float> out(static_cast<std::size_t>(out_count));
  for (long m = 0; m < out_count; ++m) {
    const long n0 = m * down / up;
    const float* h = &table[(m * down % up) * taps];
    const long first = n0 - half_taps + 1;
    float sum = 0;
    for (int i = 0; i < taps; ++i) {
      const long n = first + i;
      if (n >= 0 && n < in_count) sum += samples[n] * h[i];
    }
    out[m] = sum;
  }
  return out;
}

}  // namespace beaconbench
