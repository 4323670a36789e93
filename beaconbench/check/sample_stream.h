// SPDX-License-Identifier: GPL-3.0-or-later
// A recording read a block at a time, however long it is: the sound
// file or stream, the resampler to the working rate, and the cutting into
// minutes that the decoder works on. `check` reads its files through it and
// `listen` its streams, so both see the same samples.
#ifndef BEACONBENCH_CHECK_SAMPLE_STREAM_H_
#define BEACONBENCH_CHECK_SAMPLE_STREAM_H_

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "beaconbench/check/transmission.h"

namespace beaconbench {

// Samples at from_rate as samples at to_rate, a block at a time: a
// windowed-sinc low-pass filter, flat to 4000 Hz and stopping at 6000 Hz,
// evaluated at each output instant (from a table of its phases, which
// repeat). The input before the first sample and after the last is
// silence, so the output is the same however the input is cut into blocks.
class StreamResampler {
 public:
  StreamResampler(int from_rate, int to_rate);

  // Appends to `out` each output sample whose inputs have all arrived.
  void Push(std::span<const float> in, std::vector<float>& out);
  // The end of the input: appends the outputs that remain, up to
  // count * to_rate / from_rate of them in all.
  void Finish(std::vector<float>& out);

 private:
  long up_ = 1;
  long down_ = 1;
  int half_taps_ = 0;
  int taps_ = 0;
  std::vector<float> table_;  // taps_ weights for each of up_ phases
  // Inputs from index history_first_ on; those before 0 are silence.
  std::vector<float> history_;
  std::int64_t history_first_ = 0;
  std::int64_t in_count_ = 0;
  std::int64_t next_out_ = 0;
};

// How to read a stream that has no header: 16-bit little-endian samples.
struct RawFormat {
  int rate = 48000;
  int channels = 1;
};

// One channel of a sound file or stream, read a block at a time at its
// own rate. Files are read through libsndfile: every WAV it reads
// (WAVE_FORMAT_EXTENSIBLE and RF64 too) of 8- to 32-bit or float samples,
// mono or stereo, at 8000, 11025, 12000, 22050, 44100, 48000 or 96000 Hz;
// "-" is standard input.
class SoundReader {
 public:
  struct Opened;
  // On failure, one line (without its end) naming what the file is and
  // what would be accepted.
  static Opened Open(const std::string& path, int channel,
                     std::optional<RawFormat> raw = std::nullopt);

  int rate() const { return rate_; }
  int channels() const { return channels_; }
  // Reads up to out.size() samples into out; returns how many, 0 at the
  // end of the stream. A NaN or an infinity is read as silence.
  std::size_t Read(std::span<float> out);
  // At the end: when the header promised more samples than came, one line
  // saying how much it promised and how much the file held; else empty.
  std::string Shortfall() const;

 private:
  struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
  };
  std::unique_ptr<SNDFILE, SndfileCloser> file_;
  std::string path_;
  int rate_ = 0;
  int channels_ = 1;
  int channel_ = 1;
  std::int64_t promised_ = -1;  // frames the header gives, -1 if none
  std::int64_t frames_read_ = 0;
  std::vector<float> block_;
};

struct SoundReader::Opened {
  std::optional<SoundReader> reader;
  std::string error;
};

// A stretch of the recording around one minute: from lead seconds before
// the minute's start to the end of its span (or of the recording).
struct MinuteWindow {
  int index = 0;              // the minute's number, 0 for the first
  double origin_seconds = 0;  // the time of recording.samples[0]
  double minute_seconds = 0;  // the time the minute starts
  // The recording ended inside the window's span.
  bool last = false;
  Recording recording;  // scaled to a peak of 1
};

// Cuts working-rate samples into minutes: minute k starts first_minute_s
// + 60 k seconds after the first sample, and its window holds lead_s
// before that and span_s from it. Only two windows' samples are kept.
class MinuteCutter {
 public:
  MinuteCutter(double first_minute_s, double lead_s, double span_s);

  void Push(std::span<const float> samples);
  // The next window whose span has been filled, if any.
  std::optional<MinuteWindow> Next();
  // The end of the recording: the window that remains. The first window
  // is always given, even of an empty recording; later ones when the
  // recording reaches past their minute's start and, unless partial, when
  // the window's span is whole.
  std::optional<MinuteWindow> Finish(bool partial);
  // The time of the samples pushed so far.
  double pushed_seconds() const;

 private:
  std::int64_t MinuteStart(int index) const;
  MinuteWindow Window(bool last);

  std::int64_t first_minute_ = 0;
  std::int64_t lead_ = 0;
  std::int64_t span_ = 0;
  int next_index_ = 0;
  bool finished_ = false;
  // Samples from buffer_first_ on.
  std::vector<float> buffer_;
  std::int64_t buffer_first_ = 0;
};

// A sound file or stream as check reads it: two-minute windows a minute
// apart, so that every transmission that starts in a minute lies whole in
// that minute's window.
class MinuteSource {
 public:
  struct Opened;
  static Opened Open(const std::string& path, int channel,
                     std::optional<RawFormat> raw = std::nullopt);

  // The next window; none once the recording is read.
  std::optional<MinuteWindow> Next();
  // At the end: what the file lacked (SoundReader::Shortfall).
  std::string Shortfall() const { return reader_.Shortfall(); }
  int channels() const { return reader_.channels(); }

  // Seconds before each minute and from its start that a window holds.
  static constexpr double kLeadSeconds = 5;
  static constexpr double kSpanSeconds = 120;

 private:
  explicit MinuteSource(SoundReader reader);

  SoundReader reader_;
  StreamResampler resampler_;
  MinuteCutter cutter_;
  bool ended_ = false;
  std::vector<float> in_;
  std::vector<float> out_;
};

struct MinuteSource::Opened {
  std::optional<MinuteSource> source;
  std::string error;
};

}  // namespace beaconbench

#endif  // BEACONBENCH_CHECK_SAMPLE_STREAM_H_
