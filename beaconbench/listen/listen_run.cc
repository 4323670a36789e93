// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/listen/listen_run.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "beaconbench/beacon/modes.h"
#include "beaconbench/check/average.h"
#include "beaconbench/check/check_window.h"
#include "beaconbench/check/sample_stream.h"
#include "beaconbench/listen/append_log.h"
#include "beaconbench/listen/clock_status.h"
#include "beaconbench/listen/listen_command.h"
#include "beaconbench/listen/minute_report.h"
#include "beaconbench/listen/minute_saver.h"
#include "beaconbench/listen/sound_card.h"

namespace beaconbench {
namespace {

std::atomic<bool> stop_requested{false};
std::atomic<bool> reopen_requested{false};

void OnStop(int) { stop_requested = true; }
void OnHangUp(int) { reopen_requested = true; }

// SIGINT and SIGTERM end the run after the minute in hand; SIGHUP reopens
// the log. Without SA_RESTART, so that a wait returns to look.
void CatchSignals() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnStop;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  action.sa_handler = OnHangUp;
  sigaction(SIGHUP, &action, nullptr);
}

// Where listen's own lines go: standard error, or with a card its copy,
// standard error itself then being the null device (see below).
int message_fd = STDERR_FILENO;

void Say(const std::string& line) {
  const std::string text = "beaconbench: " + line + "\n";
  [[maybe_unused]] const ssize_t written =
      ::write(message_fd, text.data(), text.size());
}

// The libraries under PortAudio (ALSA's, JACK's, PortAudio's own) write
// to standard error of every device they do not find and of each failed
// call inside them when a card goes: those lines go to the null device,
// listen's own to the standard error it was given.
void KeepStandardErrorForListen() {
  const int copy = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (copy < 0 || null < 0) return;
  ::dup2(null, STDERR_FILENO);
  ::close(null);
  message_fd = copy;
}

double NowUtc(double offset_s) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec + now.tv_nsec * 1e-9 + offset_s;
}

// The blocks the reading thread hands to the decoding one, so that the
// input is read on while a minute decodes.
struct Block {
  std::vector<float> samples;
  double arrived_utc = 0;  // when the block's last sample came
  bool end = false;
  std::string note;  // a line to say, such as a card gone or back
};

// At most about kQueuedFrames of sound wait: a stream played faster than
// real time (--start) is then read only as fast as it is decoded, and the
// memory stays that of a few seconds whatever its length.
constexpr std::size_t kQueuedFrames = 10 * 48000;

class BlockQueue {
 public:
  void Put(Block block) {
    {
      std::unique_lock lock(mutex_);
      room_.wait(lock, [this] { return queued_ < kQueuedFrames; });
      queued_ += block.samples.size();
      blocks_.push_back(std::move(block));
    }
    ready_.notify_one();
  }
  // The next block, or none after a while (to look at the signals).
  std::optional<Block> Take() {
    std::unique_lock lock(mutex_);
    ready_.wait_for(lock, std::chrono::milliseconds(200),
                    [this] { return !blocks_.empty(); });
    if (blocks_.empty()) return std::nullopt;
    Block block = std::move(blocks_.front());
    blocks_.pop_front();
    queued_ -= block.samples.size();
    room_.notify_one();
    return block;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::condition_variable room_;
  std::deque<Block> blocks_;
  std::size_t queued_ = 0;  // frames in blocks_
};

// Standard input, read on its own thread until its end.
void ReadStandardInput(SoundReader reader, BlockQueue& queue,
                       double offset_s) {
  std::vector<float> block(reader.rate() / 10);
  for (;;) {
    const std::size_t count = reader.Read(block);
    Block out;
    out.arrived_utc = NowUtc(offset_s);
    if (count == 0) {
      out.end = true;
      queue.Put(std::move(out));
      return;
    }
    out.samples.assign(block.begin(), block.begin() + count);
    queue.Put(std::move(out));
  }
}

// The run's state: the stream's time, the minutes, what they are told to.
struct Listener {
  explicit Listener(const ListenCommand& c) : command(c) {}
  const ListenCommand& command;
  ModeShape shape;
  int rate = 0;
  bool live = true;
  std::optional<double> start_utc;  // of the first sample
  std::int64_t frames = 0;          // frames taken in, silence included
  std::optional<StreamResampler> resampler;
  std::optional<MinuteCutter> cutter;
  std::map<std::int64_t, double> lost_ms;  // by the minute's UTC
  // --average: the last minutes.
  std::optional<SymbolAverage> average;
  AppendLog log;
  std::optional<MinuteSaver> saver;
  double next_clock_check_utc = 0;
};

// Where the stream's time falls more than a second behind the clock
// (samples lost on the way, or the card's clock slow) silence fills the
// gap and the minute is marked; where it runs ahead, samples are dropped.
void KeepOnTheClock(Listener& l, Block& block) {
  const double stream_end_utc =
      *l.start_utc + static_cast<double>(l.frames + block.samples.size()) /
                         l.rate;
  const double behind_s = block.arrived_utc - stream_end_utc;
  if (std::abs(behind_s) < 1) return;
  const auto gap = static_cast<std::int64_t>(std::llround(behind_s * l.rate));
  if (gap > 0) {
    std::vector<float> silence(gap, 0.0f);
    silence.insert(silence.end(), block.samples.begin(), block.samples.end());
    const double gap_start =
        *l.start_utc + static_cast<double>(l.frames) / l.rate;
    const auto minute = static_cast<std::int64_t>(std::floor(gap_start / 60));
    l.lost_ms[minute * 60] += 1000.0 * gap / l.rate;
    block.samples = std::move(silence);
  } else {
    const auto drop = std::min<std::int64_t>(-gap, block.samples.size());
    block.samples.erase(block.samples.begin(), block.samples.begin() + drop);
  }
}

void CheckClock(Listener& l, double now_utc) {
  if (!l.live || now_utc < l.next_clock_check_utc) return;
  const ClockStatus status = ReadClockStatus();
  Say(DescribeClock(status, l.command.clock_offset_s));
  l.next_clock_check_utc = now_utc + 3600;
}

// What listen knows of a minute beside its check: its UTC, the message
// expected, the samples it lost (taken from those kept by minute).
MinuteNotes NotesOf(Listener& l, const MinuteWindow& window,
                    const WindowFindings& findings) {
  MinuteNotes notes;
  notes.utc = static_cast<std::time_t>(
      std::llround(*l.start_utc + window.minute_seconds));
  notes.expected = findings.expected.sent_as;
  notes.expected.erase(notes.expected.find_last_not_of(' ') + 1);
  if (const auto lost = l.lost_ms.find(notes.utc); lost != l.lost_ms.end()) {
    notes.lost_ms = lost->second;
    l.lost_ms.erase(lost);
  }
  return notes;
}

// The minute's log object, then its line: a reader of the lines may act
// on the log at once.
void Tell(Listener& l, const CheckReport& report, const MinuteNotes& notes) {
  if (reopen_requested.exchange(false) && l.command.log) {
    if (const std::string error = l.log.Reopen(); !error.empty()) Say(error);
  }
  if (l.command.log) {
    if (const std::string error = l.log.Append(FormatMinuteJson(report, notes));
        !error.empty()) {
      Say(error);
    }
  }
  std::fputs(FormatMinuteLines(report, notes).c_str(), stdout);
  std::fflush(stdout);
}

// One minute decoded and told: its line, its log object, its files.
void ReportMinute(Listener& l, const MinuteWindow& window) {
  const CheckCommand& check = l.command.check;
  WindowFindings findings;
  findings.decodes = DecodeWindow(check, l.shape, window);
  InstrumentWindow(check, ExpectRequestOf(check), window, findings);
  CheckReport report = WindowReport(check, findings);
  if (l.average) {
    l.average->Add(window.recording,
                   window.minute_seconds - window.origin_seconds);
    ReportAveraged(check, *l.average, report);
  }
  const MinuteNotes notes = NotesOf(l, window, findings);
  Tell(l, report, notes);
  if (!l.saver) return;
  const std::string title = "BEACONBENCH LISTEN  " +
                            ModeName(check.mode, check.submode) + "  " +
                            IsoUtc(notes.utc);
  if (const std::string error =
          l.saver->Save(notes.utc, window, report, findings, title);
      !error.empty()) {
    Say(error);
  }
}

// The start of the stream's time, and the minutes cut from it.
void Begin(Listener& l, const Block& first) {
  l.start_utc =
      l.command.start_utc.value_or(first.arrived_utc - double(first.samples.size()) / l.rate);
  const double start = *l.start_utc;
  double first_minute = std::ceil(start / 60 - 1e-9) * 60 - start;
  if (first_minute < 0) first_minute = 0;
  l.cutter.emplace(first_minute, MinuteSource::kLeadSeconds, 60);
  l.resampler.emplace(l.rate, SampleRate);
}

// Working-rate samples into the minutes, each minute told once whole.
void Cut(Listener& l, std::span<const float> samples) {
  if (l.saver) l.saver->Hear(samples);
  l.cutter->Push(samples);
  while (std::optional<MinuteWindow> window = l.cutter->Next()) {
    ReportMinute(l, *window);
  }
}

void TakeIn(Listener& l, Block& block) {
  if (!block.note.empty()) Say(block.note);
  if (block.samples.empty()) return;
  if (!l.start_utc) Begin(l, block);
  if (l.live) KeepOnTheClock(l, block);
  l.frames += static_cast<std::int64_t>(block.samples.size());
  std::vector<float> out;
  l.resampler->Push(block.samples, out);
  Cut(l, out);
}

// The stream's end: the resampler's last outputs, which wait for inputs
// after them, and the minutes they complete.
void TakeEnd(Listener& l) {
  if (!l.resampler) return;
  std::vector<float> out;
  l.resampler->Finish(out);
  Cut(l, out);
}

// The blocks as they come, until the stream ends or a signal asks.
void ListenUntilStopped(Listener& l, BlockQueue& queue) {
  const double offset_s = l.command.clock_offset_s;
  CheckClock(l, NowUtc(offset_s));
  while (!stop_requested) {
    std::optional<Block> block = queue.Take();
    if (!block) continue;
    if (block->end) {
      TakeEnd(l);
      return;
    }
    TakeIn(l, *block);
    CheckClock(l, NowUtc(offset_s));
  }
}

int Fail(const std::string& line) {
  Say(line);
  return 1;
}

int UsageError(const std::string& line) {
  Say(line);
  std::fputs("Try 'beaconbench listen --help' for more information.\n",
             stderr);
  return 2;
}

// What a command line asks other than a run: its refusal, the help, the
// cards; returns its exit status, none for a run.
std::optional<int> RunOtherAction(const ListenCommand& command) {
  switch (command.action) {
    case ListenAction::kUsageError:
      return UsageError(command.error);
    case ListenAction::kHelp:
      std::fwrite(ListenUsage.data(), 1, ListenUsage.size(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case ListenAction::kList:
      return ListSoundCards();
    case ListenAction::kRun:
      break;
  }
  return std::nullopt;
}

// An --expect message that cannot be sent, as check refuses it; empty
// when there is none.
std::string ExpectationError(const CheckCommand& check) {
  if (!check.expect) return {};
  return BuildExpectation(ExpectRequestOf(check)).error;
}

// The log and the --save folder, opened before any sound is read so that
// a run that cannot keep its minutes fails at once.
std::string OpenOutputs(Listener& l) {
  const ListenCommand& command = l.command;
  if (command.log) {
    if (std::string error = l.log.Open(*command.log); !error.empty()) {
      return error;
    }
  }
  if (command.save) {
    l.saver.emplace(*command.save, command.save_limit_mb);
    return l.saver->Prepare();
  }
  return {};
}

// Standard input, read on a thread of its own into the queue.
std::string StartStandardInput(Listener& l, BlockQueue& queue) {
  const ListenCommand& command = l.command;
  std::optional<RawFormat> raw;
  if (command.raw_rate) {
    raw = RawFormat{*command.raw_rate, command.raw_channels};
  }
  SoundReader::Opened opened =
      SoundReader::Open("-", command.check.channel, raw);
  if (!opened.reader) return opened.error;
  l.rate = opened.reader->rate();
  std::thread(ReadStandardInput, std::move(*opened.reader), std::ref(queue),
              command.clock_offset_s)
      .detach();
  return {};
}

// The card, recorded on a thread of its own into the queue, each block
// stamped with the time it came.
std::string StartCard(Listener& l, BlockQueue& queue) {
  const ListenCommand& command = l.command;
  KeepStandardErrorForListen();
  SoundCardOpened card =
      OpenSoundCard(command.device, command.check.channel, command.raw_rate);
  if (!card.error.empty()) return card.error;
  l.rate = card.rate;
  Say("recording from " + card.name + " at " + std::to_string(card.rate) +
      " Hz");
  StartSoundCard(std::move(card), command.device, command.check.channel,
                 [&queue, offset = command.clock_offset_s](
                     std::vector<float> samples, std::string note) {
                   Block block;
                   block.arrived_utc = NowUtc(offset);
                   block.samples = std::move(samples);
                   block.note = std::move(note);
                   queue.Put(std::move(block));
                 });
  return {};
}

}  // namespace

int RunListen(std::span<const std::string_view> words) {
  const ListenCommand command = ParseListenCommand(words);
  if (const std::optional<int> status = RunOtherAction(command)) {
    return *status;
  }
  if (const std::string error = ExpectationError(command.check);
      !error.empty()) {
    return UsageError(error);
  }
  for (const std::string& note : command.check.notes) Say(note);
  Listener l(command);
  l.shape = ShapeOf(command.check.mode, command.check.submode);
  if (command.average_minutes > 0) {
    l.average.emplace(l.shape, command.check.min_tone0_hz,
                      command.check.max_tone0_hz, command.average_minutes);
  }
  l.live = !command.start_utc;
  if (const std::string error = OpenOutputs(l); !error.empty()) {
    return Fail(error);
  }
  BlockQueue queue;
  const std::string error =
      command.from_stdin ? StartStandardInput(l, queue) : StartCard(l, queue);
  if (!error.empty()) return Fail(error);
  CatchSignals();
  ListenUntilStopped(l, queue);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace beaconbench
