// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/check/sample_stream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <numbers>
#include <numeric>

namespace beaconbench {
namespace {

const char kAccepted[] =
    "check reads WAV files of 8- to 32-bit or float samples, mono or "
    "stereo, at 8000, 11025, 12000, 22050, 44100, 48000 or 96000 Hz";

// Frames read from the file at a time.
constexpr int kBlockFrames = 4096;
// Samples a push to the minute cutter brings at most, as a rule: a block
// resampled from 8000 Hz.
constexpr std::int64_t kPushRoom = kBlockFrames * SampleRate / 8000;

// A float file may hold any value; beyond this a sample is held here, so
// that the resampler's sums stay finite (the decoder measures everything
// against the noise, so the scale changes nothing else).
constexpr float kLargestSample = 1e30f;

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

bool IsWav(const SF_INFO& info) {
  const int type = info.format & SF_FORMAT_TYPEMASK;
  return type == SF_FORMAT_WAV || type == SF_FORMAT_WAVEX ||
         type == SF_FORMAT_RF64;
}

// "8-bit WAV, mono, 8000 Hz", as a user would say it.
std::string Describe(const SF_INFO& info) {
  std::string container = "WAV";
  if (!IsWav(info)) {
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

// The WAV files of every kind libsndfile reads (WAVE_FORMAT_EXTENSIBLE,
// as sox and SDR programs write, and RF64 beyond 4 GiB) holding PCM or
// float samples.
bool Accepted(const SF_INFO& info) {
  const int subtype = info.format & SF_FORMAT_SUBMASK;
  constexpr int kRates[] = {8000, 11025, 12000, 22050, 44100, 48000, 96000};
  return IsWav(info) &&
         (subtype == SF_FORMAT_PCM_U8 || subtype == SF_FORMAT_PCM_16 ||
          subtype == SF_FORMAT_PCM_24 || subtype == SF_FORMAT_PCM_32 ||
          subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE) &&
         (info.channels == 1 || info.channels == 2) &&
         std::find(std::begin(kRates), std::end(kRates), info.samplerate) !=
             std::end(kRates);
}

// Bytes of one sample in a WAV file.
int SampleBytes(const SF_INFO& info) {
  switch (info.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_U8:
      return 1;
    case SF_FORMAT_PCM_16:
      return 2;
    case SF_FORMAT_PCM_24:
      return 3;
    case SF_FORMAT_DOUBLE:
      return 8;
    default:
      return 4;
  }
}

// The frames a WAV header's data chunk gives, read from libsndfile's log
// of the header ("data : 5760000" ahead of its own check of the file's
// length), or -1. A stream's writer cannot know its length and gives the
// largest it can (arecord, sox): that is no promise.
std::int64_t PromisedFrames(SNDFILE* file, const SF_INFO& info) {
  char log[4096] = {};
  sf_command(file, SFC_GET_LOG_INFO, log, sizeof log);
  const char* data = std::strstr(log, "data : ");
  if (data == nullptr) return -1;
  const long long bytes = std::atoll(data + 7);
  if (bytes <= 0 || bytes >= 0x7FFFFFFF) return -1;
  return bytes / (static_cast<long long>(SampleBytes(info)) * info.channels);
}

std::string Seconds(std::int64_t frames, int rate) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s",
                static_cast<double>(frames) / rate);
  return text;
}

double BesselI0(double x) { return std::cyl_bessel_i(0.0, x); }

}  // namespace

StreamResampler::StreamResampler(int from_rate, int to_rate) {
  if (from_rate == to_rate) return;
  const int common = std::gcd(from_rate, to_rate);
  up_ = to_rate / common;
  down_ = from_rate / common;
  // A Kaiser window for 70 dB of stop band over the 2000 Hz from the
  // pass band's edge to the stop band's (Oppenheim and Schafer, 7.6).
  const double cutoff_hz = 5000;
  const double attenuation_db = 70;
  const double beta = 0.1102 * (attenuation_db - 8.7);
  const double half_seconds =
      (attenuation_db - 8) / (2.285 * 2 * std::numbers::pi * 2000) / 2;
  half_taps_ = static_cast<int>(std::ceil(half_seconds * from_rate));
  taps_ = 2 * half_taps_;

  // Output m lies at m * down / up input samples: after input n0 =
  // m * down / up, by the fraction phase / up, phase = m * down % up. Tap
  // i of a phase weighs input n0 - half_taps + 1 + i.
  table_.resize(static_cast<std::size_t>(up_) * taps_);
  for (long phase = 0; phase < up_; ++phase) {
    for (int i = 0; i < taps_; ++i) {
      const double lag =
          (static_cast<double>(phase) / up_ + half_taps_ - 1 - i) / from_rate;
      const double u = lag / half_seconds;
      const double window =
          std::abs(u) < 1
              ? BesselI0(beta * std::sqrt(1 - u * u)) / BesselI0(beta)
              : 0;
      const double x = 2 * cutoff_hz * lag;
      const double sinc =
          x == 0 ? 1 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
      table_[phase * taps_ + i] =
          static_cast<float>(2 * cutoff_hz * sinc * window / from_rate);
    }
  }
  history_.assign(half_taps_, 0.0f);
  history_first_ = -half_taps_;
}

void StreamResampler::Push(std::span<const float> in, std::vector<float>& out) {
  if (taps_ == 0) {
    out.insert(out.end(), in.begin(), in.end());
    return;
  }
  history_.insert(history_.end(), in.begin(), in.end());
  in_count_ += static_cast<std::int64_t>(in.size());
  // Output m needs inputs up to m * down / up + half_taps.
  for (;; ++next_out_) {
    const std::int64_t n0 = next_out_ * down_ / up_;
    if (n0 + half_taps_ >= in_count_) break;
    const float* h = &table_[(next_out_ * down_ % up_) * taps_];
    const float* x = &history_[n0 - half_taps_ + 1 - history_first_];
    float sum = 0;
    for (int i = 0; i < taps_; ++i) sum += x[i] * h[i];
    out.push_back(sum);
  }
  // Keep only the inputs that the next output needs.
  const std::int64_t keep_from = next_out_ * down_ / up_ - half_taps_ + 1;
  if (keep_from - history_first_ > 65536) {
    history_.erase(history_.begin(),
                   history_.begin() + (keep_from - history_first_));
    history_first_ = keep_from;
  }
}

void StreamResampler::Finish(std::vector<float>& out) {
  if (taps_ == 0) return;
  const std::int64_t count = in_count_;
  const std::int64_t out_count = count * up_ / down_;
  // Silence after the last input lets Push emit the rest.
  const std::vector<float> silence(half_taps_ + 1, 0.0f);
  const std::int64_t wanted = out_count - next_out_;
  std::vector<float> rest;
  Push(silence, rest);
  in_count_ = count;
  out.insert(out.end(), rest.begin(),
             rest.begin() + std::min<std::int64_t>(wanted, rest.size()));
}

SoundReader::Opened SoundReader::Open(const std::string& path, int channel,
                                      std::optional<RawFormat> raw) {
  Opened opened;
  SF_INFO info{};
  if (raw) {
    info.samplerate = raw->rate;
    info.channels = raw->channels;
    info.format = SF_FORMAT_RAW | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE;
  }
  SNDFILE* file = path == "-" ? sf_open_fd(STDIN_FILENO, SFM_READ, &info, 0)
                              : sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) {
    // libsndfile says the same of a missing file as of a locked one;
    // the system's own words tell the user which.
    if (path == "-") {
      opened.error = "standard input: not a sound stream; " +
                     std::string(kAccepted);
    } else if (std::FILE* plain = std::fopen(path.c_str(), "rb")) {
      std::fclose(plain);
      opened.error = path + ": not a sound file; " + kAccepted;
    } else {
      opened.error = "cannot read " + path + ": " + std::strerror(errno);
    }
    return opened;
  }
  SoundReader reader;
  reader.file_.reset(file);
  reader.path_ = path == "-" ? "standard input" : path;
  if (!raw && !Accepted(info)) {
    opened.error = path + ": " + Describe(info) + "; " + kAccepted;
    return opened;
  }
  if (channel < 1 || channel > info.channels) {
    opened.error = path + ": " + Describe(info) + " has no channel " +
                   std::to_string(channel);
    return opened;
  }
  reader.rate_ = info.samplerate;
  reader.channels_ = info.channels;
  reader.channel_ = channel;
  if (!raw) reader.promised_ = PromisedFrames(file, info);
  reader.block_.resize(static_cast<std::size_t>(kBlockFrames) * info.channels);
  opened.reader = std::move(reader);
  return opened;
}

std::size_t SoundReader::Read(std::span<float> out) {
  const sf_count_t wanted =
      std::min<sf_count_t>(kBlockFrames, static_cast<sf_count_t>(out.size()));
  const sf_count_t frames = sf_readf_float(file_.get(), block_.data(), wanted);
  if (frames <= 0) return 0;
  for (sf_count_t f = 0; f < frames; ++f) {
    float sample = block_[f * channels_ + (channel_ - 1)];
    if (!std::isfinite(sample)) sample = 0;
    out[f] = std::clamp(sample, -kLargestSample, kLargestSample);
  }
  frames_read_ += frames;
  return static_cast<std::size_t>(frames);
}

std::string SoundReader::Shortfall() const {
  if (promised_ < 0 || frames_read_ >= promised_) return {};
  return path_ + ": the header promises " + Seconds(promised_, rate_) +
         " of sound, the file holds " + Seconds(frames_read_, rate_);
}

MinuteCutter::MinuteCutter(double first_minute_s, double lead_s,
                           double span_s)
    : first_minute_(std::llround(first_minute_s * SampleRate)),
      lead_(std::llround(lead_s * SampleRate)),
      span_(std::llround(span_s * SampleRate)) {
  // Room for a window and a block pushed past it from the start: the
  // buffer then never grows by copying itself, and only the pages the
  // samples fill are ever touched.
  buffer_.reserve(static_cast<std::size_t>(lead_ + span_ + kPushRoom));
}

std::int64_t MinuteCutter::MinuteStart(int index) const {
  return first_minute_ + static_cast<std::int64_t>(index) * 60 * SampleRate;
}

double MinuteCutter::pushed_seconds() const {
  return static_cast<double>(buffer_first_ +
                             static_cast<std::int64_t>(buffer_.size())) /
         SampleRate;
}

void MinuteCutter::Push(std::span<const float> samples) {
  buffer_.insert(buffer_.end(), samples.begin(), samples.end());
}

MinuteWindow MinuteCutter::Window(bool last) {
  const std::int64_t start = MinuteStart(next_index_);
  const std::int64_t origin = std::max<std::int64_t>(0, start - lead_);
  const std::int64_t end = std::min<std::int64_t>(
      start + span_, buffer_first_ + static_cast<std::int64_t>(buffer_.size()));
  MinuteWindow window;
  window.index = next_index_;
  window.origin_seconds = static_cast<double>(origin) / SampleRate;
  window.minute_seconds = static_cast<double>(start) / SampleRate;
  window.last = last;
  if (end > origin) {
    const auto from = buffer_.begin() + (origin - buffer_first_);
    const auto to = buffer_.begin() + (end - buffer_first_);
    if (last && from == buffer_.begin() && to == buffer_.end()) {
      // The last window holds the whole buffer: it takes it, not a copy.
      window.recording.samples = std::move(buffer_);
      buffer_.clear();
      buffer_first_ = end;
    } else {
      window.recording.samples.assign(from, to);
    }
  }
  float peak = 0;
  for (const float sample : window.recording.samples) {
    peak = std::max(peak, std::abs(sample));
  }
  if (peak > 0) {
    for (float& sample : window.recording.samples) sample /= peak;
    window.recording.full_scale = peak;
  }
  // The next window needs nothing before its own lead.
  ++next_index_;
  const std::int64_t keep_from =
      std::max<std::int64_t>(0, MinuteStart(next_index_) - lead_);
  if (keep_from > buffer_first_) {
    const std::int64_t drop = std::min<std::int64_t>(
        keep_from - buffer_first_, static_cast<std::int64_t>(buffer_.size()));
    buffer_.erase(buffer_.begin(), buffer_.begin() + drop);
    buffer_first_ += drop;
  }
  return window;
}

std::optional<MinuteWindow> MinuteCutter::Next() {
  const std::int64_t pushed =
      buffer_first_ + static_cast<std::int64_t>(buffer_.size());
  // A minute before the first sample has no window.
  while (MinuteStart(next_index_) < 0) ++next_index_;
  if (finished_ || pushed < MinuteStart(next_index_) + span_) {
    return std::nullopt;
  }
  return Window(false);
}

std::optional<MinuteWindow> MinuteCutter::Finish(bool partial) {
  if (finished_) return std::nullopt;
  finished_ = true;
  while (MinuteStart(next_index_) < 0) ++next_index_;
  const std::int64_t pushed =
      buffer_first_ + static_cast<std::int64_t>(buffer_.size());
  const std::int64_t start = MinuteStart(next_index_);
  const bool reaches = next_index_ == 0 || pushed > start;
  const bool whole = pushed >= start + span_;
  if (!reaches || (!partial && !whole)) return std::nullopt;
  return Window(true);
}

MinuteSource::MinuteSource(SoundReader reader)
    : reader_(std::move(reader)),
      resampler_(reader_.rate(), SampleRate),
      cutter_(0, kLeadSeconds, kSpanSeconds),
      in_(kBlockFrames) {}

MinuteSource::Opened MinuteSource::Open(const std::string& path, int channel,
                                        std::optional<RawFormat> raw) {
  Opened opened;
  SoundReader::Opened reader = SoundReader::Open(path, channel, raw);
  if (!reader.reader) {
    opened.error = std::move(reader.error);
    return opened;
  }
  opened.source = MinuteSource(std::move(*reader.reader));
  return opened;
}

std::optional<MinuteWindow> MinuteSource::Next() {
  for (;;) {
    if (std::optional<MinuteWindow> window = cutter_.Next()) return window;
    if (ended_) return cutter_.Finish(true);
    const std::size_t count = reader_.Read(in_);
    out_.clear();
    if (count == 0) {
      ended_ = true;
      resampler_.Finish(out_);
    } else {
      resampler_.Push(std::span(in_).first(count), out_);
    }
    cutter_.Push(out_);
  }
}

}  // namespace beaconbench
