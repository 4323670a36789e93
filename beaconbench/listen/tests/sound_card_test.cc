// SPDX-License-Identifier: GPL-3.0-or-later
// listen on a real sound card path: a PulseAudio server started here with
// a null sink, a minute of beacon sound played into it, and the built
// program recording its monitor through PortAudio and ALSA's pulse plugin;
// the sink removed mid-minute and restored. It runs for a minute of real
// time: the sound is played at its own speed and cut by the clock. The
// minute is planned once listen records, and each step waits for what it
// needs, so that a loaded machine makes the case longer, not failed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "shared/testing/files.h"
#include "shared/testing/json.h"

namespace beaconbench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using test_support::ReadFile;

// Starts a program with its output in files; returns its pid.
pid_t Start(const std::vector<std::string>& argv, const fs::path& out,
            const fs::path& err) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = ::open("/dev/null", O_RDONLY);
    if (o < 0 || e < 0 || null < 0) ::_exit(125);
    ::dup2(null, 0);
    ::dup2(o, 1);
    ::dup2(e, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  return pid;
}

// Runs a program to its end; returns its exit status.
int RunToEnd(const std::vector<std::string>& argv, const fs::path& folder) {
  const pid_t pid = Start(argv, folder / "run.out", folder / "run.err");
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits until `done` holds; false after the deadline, which only guards
// against a hang.
template <typename Done>
bool WaitFor(Done done, std::chrono::seconds deadline) {
  const auto end = Clock::now() + deadline;
  while (!done()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

class SoundCardTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(testing::TempDir()) /
              ("beaconbench_card_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "run");
    // The server's sockets and state in the case's folder, not a user's.
    ::setenv("XDG_RUNTIME_DIR", (folder_ / "run").c_str(), 1);
    ::setenv("HOME", folder_.c_str(), 1);
    ::setenv("PULSE_SOURCE", "beacon.monitor", 1);
#if defined(__SANITIZE_ADDRESS__)
    // When the card goes and comes back, PortAudio closes and reopens ALSA,
    // which unloads its pulse plug-in; the plug-in's libraries leak a few
    // KiB that LeakSanitizer can no longer name, and fail the run at its
    // exit. listen's own memory is leak-checked by the stream tests.
    const char* options = std::getenv("ASAN_OPTIONS");
    const std::string asan =
        std::string(options ? options : "") + ":detect_leaks=0";
    ::setenv("ASAN_OPTIONS", asan.c_str(), 1);
#endif
    server_ = Start({"pulseaudio", "-n", "--daemonize=no",
                     "--exit-idle-time=-1", "--disallow-exit",
                     "-L", "module-native-protocol-unix",
                     "-L", "module-null-sink sink_name=beacon rate=48000"},
                    folder_ / "pulse.out", folder_ / "pulse.err");
    ASSERT_TRUE(WaitFor([this] { return RunToEnd({"pactl", "info"}, folder_) == 0; },
                        std::chrono::seconds(30)))
        << "pulseaudio (Debian's pulseaudio, which ./dev installs) did not "
           "start: "
        << ReadFile(folder_ / "pulse.err");
  }
  void TearDown() override {
    if (server_ > 0) {
      ::kill(server_, SIGTERM);
      ::waitpid(server_, nullptr, 0);
    }
    fs::remove_all(folder_);
  }

  // The null sink's module, as pactl lists it.
  std::string SinkModule() {
    RunToEnd({"pactl", "list", "short", "modules"}, folder_);
    const std::string list = ReadFile(folder_ / "run.out");
    const std::size_t at = list.find("module-null-sink");
    if (at == std::string::npos) return "";
    const std::size_t line = list.rfind('\n', at);
    const std::size_t start = line == std::string::npos ? 0 : line + 1;
    return list.substr(start, list.find('\t', start) - start);
  }

  fs::path folder_;
  pid_t server_ = -1;
};

// A UTC minute of listen's clock and when it starts on the test's.
struct PlannedMinute {
  double utc = 0;
  Clock::time_point start;
};

// The first of the minutes from `first` on that starts no sooner than
// `after`.
PlannedMinute MinuteFrom(PlannedMinute first, Clock::time_point after) {
  while (first.start < after) {
    first.utc += 60;
    first.start += std::chrono::seconds(60);
  }
  return first;
}

std::string UtcText(double utc, const char* format) {
  const auto seconds = static_cast<std::time_t>(std::llround(utc));
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[32];
  std::strftime(text, sizeof text, format, &parts);
  return text;
}

// The line of `text` that starts with `start`, or empty.
std::string LineStarting(const std::string& text, const std::string& start) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    if (text.compare(at, start.size(), start) == 0) {
      return text.substr(at, end - at);
    }
    at = end + 1;
  }
  return "";
}

TEST_F(SoundCardTest, DecodesAMinutePlayedIntoTheServerAndOutlivesTheSinkGoing) {
  const std::string wav = (folder_ / "beacon.wav").string();
  ASSERT_EQ(RunToEnd({BEACONBENCH_BINARY, "sound", "--snr", "-5", "--seed", "1",
                 "--cw", "DL0ABC", "-o", wav, "DL0ABC"},
                folder_),
            0);
  // A clock offset that puts a UTC minute of listen's 10 s from now, so
  // that the case need not wait for a whole minute to begin.
  const double now =
      std::chrono::duration<double>(
          std::chrono::system_clock::now().time_since_epoch())
          .count();
  const double lead_s = 10;
  PlannedMinute first;
  first.utc = std::ceil((now + lead_s) / 60) * 60;
  first.start =
      Clock::now() + std::chrono::milliseconds(std::lround(lead_s * 1000));
  const double offset = first.utc - (now + lead_s);
  const fs::path out = folder_ / "listen.out", err = folder_ / "listen.err";
  char offset_text[32];
  std::snprintf(offset_text, sizeof offset_text, "%.3f", offset);
  const fs::path log = folder_ / "log.jsonl";
  const pid_t listen =
      Start({BEACONBENCH_BINARY, "listen", "--device", "pulse",
             "--clock-offset", offset_text, "--log", log.string()},
            out, err);
  ASSERT_TRUE(WaitFor(
      [&] { return ReadFile(err).find("recording from") != std::string::npos; },
      std::chrono::seconds(120)))
      << ReadFile(err);
  // listen says it records once the card's stream runs; its first block
  // comes a tenth of a second later. The beacon is played in the first
  // minute that starts a few seconds after that, however long listen
  // took to start.
  const PlannedMinute minute =
      MinuteFrom(first, Clock::now() + std::chrono::seconds(3));
  std::this_thread::sleep_until(minute.start);
  const auto launched = Clock::now();
  const pid_t play = Start({"paplay", "--device=beacon", wav},
                           folder_ / "play.out", folder_ / "play.err");
  // The sound starts between the launch and the server holding the
  // stream; on a loaded machine that may be well after the minute's
  // start, and the DT found is then as late.
  ASSERT_TRUE(WaitFor(
      [&] {
        RunToEnd({"pactl", "list", "short", "sink-inputs"}, folder_);
        return !ReadFile(folder_ / "run.out").empty();
      },
      std::chrono::seconds(60)))
      << ReadFile(folder_ / "play.err");
  const auto playing = Clock::now();

  // After the data (24 s) and into the CW, the sink goes and comes back.
  std::this_thread::sleep_until(playing + std::chrono::seconds(30));
  const std::string module = SinkModule();
  ASSERT_FALSE(module.empty());
  ASSERT_EQ(RunToEnd({"pactl", "unload-module", module}, folder_), 0);
  EXPECT_TRUE(WaitFor(
      [&] { return ReadFile(err).find("is gone") != std::string::npos; },
      std::chrono::seconds(60)))
      << ReadFile(err);
  ::waitpid(play, nullptr, 0);
  ASSERT_EQ(RunToEnd({"pactl", "load-module", "module-null-sink",
                 "sink_name=beacon", "rate=48000"},
                folder_),
            0);
  EXPECT_TRUE(WaitFor(
      [&] { return ReadFile(err).find("is back") != std::string::npos; },
      std::chrono::seconds(60)))
      << ReadFile(err);

  // The planned minute's object in the log, and its line.
  const std::string utc =
      "\"utc\": \"" + UtcText(minute.utc, "%Y-%m-%dT%H:%M:%SZ") + "\"";
  ASSERT_TRUE(
      WaitFor([&] { return ReadFile(log).find(utc) != std::string::npos; },
              std::chrono::seconds(180)))
      << ReadFile(err) << ReadFile(log);
  ::kill(listen, SIGTERM);
  int status = 0;
  ::waitpid(listen, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  const auto late_s = [&](Clock::time_point t) {
    return std::chrono::duration<double>(t - minute.start).count();
  };
  const std::string line =
      LineStarting(ReadFile(out), UtcText(minute.utc, "%H%M "));
  std::printf(
      "the sound started %.2f s to %.2f s after the minute\nlisten said: "
      "%s\nand on standard error:\n%s",
      late_s(launched), late_s(playing), line.c_str(), ReadFile(err).c_str());
  EXPECT_NE(line.find("PI4  DL0ABC"), std::string::npos) << ReadFile(out);
  EXPECT_NE(line.find(" ms lost)"), std::string::npos) << line;
  const auto json =
      test_support::ParseJson(LineStarting(ReadFile(log), "{" + utc));
  ASSERT_TRUE(json) << ReadFile(log);
  const auto& decodes = json->Find("decodes")->items;
  ASSERT_EQ(decodes.size(), 1u) << ReadFile(log);
  EXPECT_EQ(decodes[0].Find("message")->text, "DL0ABC");
  // The server's and the card's buffers add to the time, within a second.
  const double dt_s = decodes[0].Find("dt_s")->number;
  EXPECT_GT(dt_s, late_s(launched) - 1.0);
  EXPECT_LT(dt_s, late_s(playing) + 1.0);
  EXPECT_NEAR(decodes[0].Find("freq_hz")->number, 1153.3, 2);
  ASSERT_NE(json->Find("lost_ms"), nullptr) << ReadFile(log);
  EXPECT_GT(json->Find("lost_ms")->number, 500);
}

}  // namespace
}  // namespace beaconbench
