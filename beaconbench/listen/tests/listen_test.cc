// SPDX-License-Identifier: GPL-3.0-or-later
// beaconbench listen as a user runs it: a stream of several minutes from
// `beaconbench sound` through a pipe, faster than real time with --start;
// its lines, its log, the signals; the command line and the bad inputs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "beaconbench/check/sample_stream.h"
#include "beaconbench/listen/listen_command.h"
#include "beaconbench/listen/minute_saver.h"
#include "shared/testing/json.h"
#include "shared/testing/run_process.h"

namespace beaconbench {
namespace {

namespace fs = std::filesystem;

struct BadLine {
  std::vector<std::string_view> words;
  std::string error;
};

class ListenCommandTest : public testing::TestWithParam<BadLine> {};

TEST_P(ListenCommandTest, RefusesWithOneLine) {
  const ListenCommand command = ParseListenCommand(GetParam().words);
  EXPECT_EQ(command.action, ListenAction::kUsageError);
  EXPECT_EQ(command.error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ListenCommandTest,
    testing::Values(
        BadLine{{}, "no input: give - for standard input or --device NAME"},
        BadLine{{"-", "--device", "hw:1"},
                "- and --device are two inputs; give one"},
        BadLine{{"rec.wav"},
                "'rec.wav' is no input; give - for standard input or "
                "--device NAME"},
        BadLine{{"-", "--rate", "8000"},
                "--rate '8000' is no rate listen reads; use 11025, 12000, "
                "44100 or 48000"},
        BadLine{{"-", "--start", "2027-02-30T10:00:00Z"},
                "--start '2027-02-30T10:00:00Z' is no UTC time; give it as "
                "2027-01-02T10:03:00Z"},
        BadLine{{"--device", "hw:1", "--start", "2027-01-02T10:00:00Z"},
                "--start is for standard input; a card is heard as it "
                "sounds"},
        BadLine{{"-", "--channels", "2"},
                "--channels is for raw input; add --rate HZ"},
        BadLine{{"-", "--submode", "B"}, "--submode is JT4's; add --mode jt4"}));

TEST(ReadUtc, ReadsIsoTimesAndNothingElse) {
  EXPECT_EQ(ReadUtc("2027-01-02T10:03:00Z"), 1798884180.0);
  EXPECT_EQ(ReadUtc("2027-01-02T10:03:00.25"), 1798884180.25);
  EXPECT_EQ(IsoUtc(1798884180), "2027-01-02T10:03:00Z");
  for (const char* bad : {"2027-01-02 10:03:00", "2027-13-01T00:00:00Z",
                          "2027-01-02T10:03:00+01", "2027-01-02T10:03:nan",
                          "10:03", ""}) {
    EXPECT_EQ(ReadUtc(bad), std::nullopt) << bad;
  }
}

// A folder of its own for each case, and the built program in it.
class ListenProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(testing::TempDir()) /
              ("beaconbench_listen_" + std::to_string(::getpid()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string Path(const std::string& name) const {
    return (folder_ / name).string();
  }

  test_support::ProcessResult Run(std::vector<std::string> args) {
    test_support::Process process;
    process.argv = {BEACONBENCH_BINARY};
    process.argv.insert(process.argv.end(), args.begin(), args.end());
    process.folder = folder_;
    return test_support::RunProcess(process);
  }

  std::string Read(const std::string& name) const {
    std::ifstream in(folder_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // One minute from `beaconbench sound`, in noise, as 16-bit samples
  // after the WAV header.
  std::string Minute(const std::string& message, int seed) {
    const std::string wav = Path("minute.wav");
    const auto made = Run({"sound", "--snr", "-15", "--seed",
                           std::to_string(seed), "--cw", message, "-o", wav,
                           message});
    EXPECT_EQ(made.exit_status, 0) << made.errors;
    return Read("minute.wav").substr(44);
  }

  fs::path folder_;
};

// The header of a mono WAV file: `format` 1 for PCM, 3 for float, and
// the data's length, which a stream's writer that does not know it
// gives as 0xffffffff.
std::string WavHeader(int format, int bits, int rate,
                      std::uint32_t data_bytes) {
  std::string bytes;
  const auto put = [&](std::uint32_t value, int size) {
    for (int k = 0; k < size; ++k) bytes.push_back(char(value >> (8 * k)));
  };
  bytes += "RIFF";
  put(data_bytes == 0xffffffff ? data_bytes : 36 + data_bytes, 4);
  bytes += "WAVEfmt ";
  put(16, 4);
  put(format, 2);
  put(1, 2);  // mono
  put(rate, 4);
  put(rate * bits / 8, 4);
  put(bits / 8, 2);
  put(bits, 2);
  bytes += "data";
  put(data_bytes, 4);
  return bytes;
}

// The header of a WAV stream of 16-bit mono samples at 12000 Hz whose
// writer did not know its length.
std::string StreamHeader() { return WavHeader(1, 16, 12000, 0xffffffff); }

// A minute of white noise without a beacon, as 16-bit samples.
std::string Noise(int seconds, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> gauss(0, 3000);
  std::string samples;
  for (int n = 0; n < seconds * 12000; ++n) {
    const auto x = static_cast<std::int16_t>(
        std::clamp(gauss(random), -32767.0, 32767.0));
    samples.push_back(static_cast<char>(x & 0xff));
    samples.push_back(static_cast<char>((x >> 8) & 0xff));
  }
  return samples;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

// Four minutes after 20 s of a minute already begun: the beacon, a
// minute it is missing (noise only), another beacon, the beacon again.
// Fed through a pipe with --start, as fast as the program reads: a line
// and a log object for each whole minute, none for the part before.
TEST_F(ListenProgramTest, TellsEachMinuteOfAStream) {
  const std::string noise = Noise(60, 5);
  const std::string stream = StreamHeader() +
                             noise.substr(noise.size() - 20 * 12000 * 2) +
                             Minute("DL0ABC", 1) + noise +
                             Minute("PA3XYZ", 3) + Minute("DL0ABC", 4);
  test_support::Process process;
  process.argv = {BEACONBENCH_BINARY, "listen",      "--start",
                  "2027-01-02T10:02:40Z", "--expect", "DL0ABC",
                  "--log",       Path("log.jsonl"), "-"};
  process.input = stream;
  const test_support::ProcessResult result = RunProcess(process);
  EXPECT_EQ(result.exit_status, 0) << result.errors;
  const std::vector<std::string> lines = Lines(result.output);
  ASSERT_EQ(lines.size(), 4u) << result.output;
  EXPECT_TRUE(lines[0].starts_with("1003 ")) << lines[0];
  EXPECT_NE(lines[0].find("  PI4  DL0ABC"), std::string::npos) << lines[0];
  EXPECT_TRUE(lines[1].starts_with("1004  nothing decoded; DL0ABC not found"))
      << lines[1];
  EXPECT_NE(lines[2].find("  PI4  PA3XYZ"), std::string::npos) << lines[2];
  EXPECT_NE(lines[3].find("  PI4  DL0ABC"), std::string::npos) << lines[3];
  EXPECT_TRUE(lines[3].starts_with("1006 ")) << lines[3];

  const std::vector<std::string> log = Lines(Read("log.jsonl"));
  ASSERT_EQ(log.size(), 4u);
  const char* messages[] = {"DL0ABC", nullptr, "PA3XYZ", "DL0ABC"};
  for (int k = 0; k < 4; ++k) {
    const auto json = test_support::ParseJson(log[k]);
    ASSERT_TRUE(json) << log[k];
    EXPECT_EQ(json->Find("utc")->text,
              "2027-01-02T10:0" + std::to_string(3 + k) + ":00Z");
    const auto& decodes = json->Find("decodes")->items;
    ASSERT_EQ(decodes.size(), messages[k] ? 1u : 0u) << log[k];
    if (messages[k]) {
      EXPECT_EQ(decodes[0].Find("message")->text, messages[k]);
      EXPECT_NEAR(decodes[0].Find("dt_s")->number, 0, 0.05);
    }
    ASSERT_NE(json->Find("expected"), nullptr) << log[k];
    EXPECT_EQ(json->Find("expected")->Find("present")->boolean, k % 3 == 0)
        << log[k];
  }
}

// The carrier's error against the plan listen is told; without one,
// against the default plan, which the line then names instead of
// claiming an error of the beacon's: a beacon on a plan of its own
// (carrier 1000 Hz) is never "-270 Hz" unnamed.
TEST_F(ListenProgramTest, ReckonsTheCarriersErrorAgainstThePlanItNames) {
  struct Case {
    std::vector<std::string> sent;  // the beacon's plan
    std::vector<std::string> told;  // what listen is told of it
    const char* carrier;            // nullptr: no error without the default named
  };
  const Case cases[] = {
      {{"--ref-tone", "1000"}, {"--ref-tone", "1000"},
       "carrier 1000.00 Hz (+0.00 Hz)"},
      {{}, {}, " Hz from the default 1270.00 Hz)"},
      {{"--ref-tone", "1000"}, {}, nullptr},
  };
  for (const Case& c : cases) {
    std::vector<std::string> sound = {"sound", "--snr", "-10", "--seed", "2",
                                      "--cw", "DL0ABC", "-o",
                                      Path("planned.wav"), "DL0ABC"};
    sound.insert(sound.begin() + 1, c.sent.begin(), c.sent.end());
    const auto made = Run(sound);
    ASSERT_EQ(made.exit_status, 0) << made.errors;
    test_support::Process process;
    process.argv = {BEACONBENCH_BINARY, "listen", "--start",
                    "2027-01-02T10:03:00Z"};
    process.argv.insert(process.argv.end(), c.told.begin(), c.told.end());
    process.argv.push_back("-");
    process.input = StreamHeader() + Read("planned.wav").substr(44);
    const test_support::ProcessResult result = RunProcess(process);
    EXPECT_EQ(result.exit_status, 0) << result.errors;
    EXPECT_NE(result.output.find("PI4  DL0ABC"), std::string::npos)
        << result.output;
    if (c.carrier) {
      EXPECT_NE(result.output.find(c.carrier), std::string::npos)
          << result.output;
    } else if (result.output.find("carrier ") != std::string::npos) {
      EXPECT_NE(result.output.find("from the default"), std::string::npos)
          << result.output;
    }
  }
}

// Raw 16-bit stereo at 48000 Hz with the beacon in the second channel
// (each sample held four times): both whole minutes are told, the last
// too, whose samples the resampler holds until the stream ends.
TEST_F(ListenProgramTest, ReadsARawStreamAtACardsRate) {
  const std::string mono = Minute("DL0ABC", 1) + Minute("DL0ABC", 2);
  std::string raw;
  for (std::size_t k = 0; k + 1 < mono.size(); k += 2) {
    for (int copy = 0; copy < 4; ++copy) raw += std::string(2, '\0') + mono.substr(k, 2);
  }
  test_support::Process process;
  process.argv = {BEACONBENCH_BINARY, "listen", "--rate", "48000",
                  "--channels", "2", "--channel", "2", "--start",
                  "2027-01-02T10:03:00Z", "-"};
  process.input = raw;
  const test_support::ProcessResult result = RunProcess(process);
  EXPECT_EQ(result.exit_status, 0) << result.errors;
  const std::vector<std::string> lines = Lines(result.output);
  ASSERT_EQ(lines.size(), 2u) << result.output;
  EXPECT_TRUE(lines[1].starts_with("1004  ")) << lines[1];
  EXPECT_NE(lines[1].find("PI4  DL0ABC"), std::string::npos) << lines[1];
}

// Four minutes each too weak to decode: with --average 4 the sum of
// their soft symbols decodes, through check's own averaging, and is
// marked as averaged, on the line and in the log.
TEST_F(ListenProgramTest, AveragesTheLastMinutes) {
  std::string stream = StreamHeader();
  for (int seed = 11; seed <= 14; ++seed) {
    const std::string wav = Path("weak.wav");
    const auto made = Run({"sound", "--snr", "-26", "--seed",
                           std::to_string(seed), "--cw", "DL0ABC", "-o", wav,
                           "DL0ABC"});
    ASSERT_EQ(made.exit_status, 0) << made.errors;
    stream += Read("weak.wav").substr(44);
  }
  test_support::Process process;
  process.argv = {BEACONBENCH_BINARY, "listen", "--start",
                  "2027-01-02T10:03:00Z", "--average", "4", "--log",
                  Path("log.jsonl"), "-"};
  process.input = stream;
  const test_support::ProcessResult result = RunProcess(process);
  EXPECT_EQ(result.exit_status, 0) << result.errors;
  const std::vector<std::string> lines = Lines(result.output);
  EXPECT_EQ(lines.front(), "1003  nothing decoded");
  EXPECT_NE(lines.back().find("PI4  DL0ABC  averaged over"), std::string::npos)
      << result.output;
  EXPECT_TRUE(lines.back().starts_with("1006  ")) << lines.back();
  const auto json = test_support::ParseJson(Lines(Read("log.jsonl")).back());
  ASSERT_TRUE(json);
  ASSERT_EQ(json->Find("averaged")->items.size(), 1u);
  EXPECT_EQ(json->Find("averaged")->items[0].Find("message")->text, "DL0ABC");
}

// The stream is fed in two parts and then held open: after the first
// two minutes' lines the log is moved away and SIGHUP sent, then the
// rest is let through; after the fourth line, SIGTERM. The old log holds
// the first two minutes, the new one the rest; the run ends with 0.
TEST_F(ListenProgramTest, ReopensItsLogOnHangUpAndEndsWellOnTerm) {
  const std::string one = Minute("DL0ABC", 1);
  const std::string stream =
      StreamHeader() + one + Minute("DL0ABC", 2) + one + Minute("DL0ABC", 3);
  const std::string stream_path = Path("stream.wav");
  const std::string go = Path("go");
  {
    std::ofstream out(stream_path, std::ios::binary);
    out << stream;
  }
  const std::size_t first_part = 44 + 2 * 60 * 12000 * 2 + 6000;
  test_support::Process process;
  process.argv = {BEACONBENCH_BINARY, "listen", "--start",
                  "2027-01-02T10:03:00Z", "--log", Path("log.jsonl"), "-"};
  // A feeder of its own behind standard input: only async-signal-safe
  // calls between fork and exec.
  process.set_up = [stream_path, go, first_part] {
    int fds[2];
    if (::pipe(fds) != 0) ::_exit(125);
    if (::fork() == 0) {
      // Not the runner's pipes: their end is the end of the run.
      ::close(fds[0]);
      ::close(1);
      ::close(2);
      ::alarm(120);
      const int in = ::open(stream_path.c_str(), O_RDONLY);
      char buffer[8192];
      std::size_t sent = 0;
      for (;;) {
        if (sent >= first_part) {
          while (::access(go.c_str(), F_OK) != 0) {
            const timespec tick{0, 10000000};
            ::nanosleep(&tick, nullptr);
          }
        }
        const std::size_t want =
            sent < first_part ? std::min(sizeof buffer, first_part - sent)
                              : sizeof buffer;
        const ssize_t n = ::read(in, buffer, want);
        if (n <= 0) break;
        if (::write(fds[1], buffer, n) != n) ::_exit(1);
        sent += n;
      }
      ::pause();  // holds the stream open until alarm or the end
      ::_exit(0);
    }
    ::dup2(fds[0], 0);
    ::close(fds[0]);
    ::close(fds[1]);
  };
  bool moved = false, ended = false;
  process.on_output = [&](pid_t child, std::string_view output) {
    const std::size_t lines = Lines(std::string(output)).size();
    if (!moved && lines >= 2) {
      fs::rename(Path("log.jsonl"), Path("log.jsonl.1"));
      ::kill(child, SIGHUP);
      std::ofstream(go).put('\n');
      moved = true;
    }
    if (!ended && lines >= 4) {
      ::kill(child, SIGTERM);
      ended = true;
    }
  };
  const test_support::ProcessResult result = RunProcess(process);
  EXPECT_EQ(result.exit_status, 0) << result.errors;
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(Lines(result.output).size(), 4u) << result.output;
  const std::vector<std::string> old_log = Lines(Read("log.jsonl.1"));
  const std::vector<std::string> new_log = Lines(Read("log.jsonl"));
  ASSERT_EQ(old_log.size(), 2u);
  ASSERT_EQ(new_log.size(), 2u);
  EXPECT_NE(old_log[0].find("\"utc\": \"2027-01-02T10:03:00Z\""),
            std::string::npos);
  EXPECT_NE(new_log[1].find("\"utc\": \"2027-01-02T10:06:00Z\""),
            std::string::npos);
}

// A --save folder that fills (a file size limit stands for the full
// disk): one line says the saving stops, and every minute is still
// logged.
TEST_F(ListenProgramTest, StopsSavingOnAFullDiskAndLogsOn) {
  const std::string stream =
      StreamHeader() + Minute("DL0ABC", 1) + Minute("DL0ABC", 2);
  test_support::Process process;
  process.argv = {BEACONBENCH_BINARY, "listen",           "--start",
                  "2027-01-02T10:03:00Z", "--save",  Path("saved"),
                  "--log",       Path("log.jsonl"), "-"};
  process.input = stream;
  process.set_up = [] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{200000, 200000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  };
  const test_support::ProcessResult result = RunProcess(process);
  EXPECT_EQ(result.exit_status, 0) << result.errors;
  EXPECT_EQ(Lines(result.output).size(), 2u) << result.output;
  EXPECT_EQ(Lines(Read("log.jsonl")).size(), 2u);
  const std::vector<std::string> errors = Lines(result.errors);
  ASSERT_EQ(errors.size(), 1u) << result.errors;
  EXPECT_NE(errors[0].find("saving stops, the log goes on"), std::string::npos)
      << errors[0];
  EXPECT_FALSE(fs::exists(Path("saved/20270102T1003Z.wav")));
}

// A log that fills (a file size limit just past its old lines stands for
// the full disk): the old lines stay as they were, the line that did not
// fit is taken back whole, each failure is said, and the run goes on.
TEST_F(ListenProgramTest, TakesBackALogLineThatDoesNotFit) {
  const std::string old_line = "{\"utc\": \"2027-01-02T10:02:00Z\"}\n";
  {
    std::ofstream out(Path("log.jsonl"), std::ios::binary);
    out << old_line;
  }
  const std::string stream =
      StreamHeader() + Minute("DL0ABC", 1) + Minute("DL0ABC", 2);
  test_support::Process process;
  process.argv = {BEACONBENCH_BINARY, "listen", "--start",
                  "2027-01-02T10:03:00Z", "--log", Path("log.jsonl"), "-"};
  process.input = stream;
  const rlim_t limit_bytes = old_line.size() + 100;
  process.set_up = [limit_bytes] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{limit_bytes, limit_bytes};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  };
  const test_support::ProcessResult result = RunProcess(process);
  EXPECT_EQ(result.exit_status, 0) << result.errors;
  EXPECT_EQ(Lines(result.output).size(), 2u) << result.output;
  EXPECT_EQ(Read("log.jsonl"), old_line);
  const std::vector<std::string> errors = Lines(result.errors);
  ASSERT_EQ(errors.size(), 2u) << result.errors;
  EXPECT_EQ(errors[0], "beaconbench: cannot write " + Path("log.jsonl") +
                           ": File too large");
}

// Saved minutes are named by their UTC, and the oldest go first where
// the folder would pass its limit.
TEST_F(ListenProgramTest, SavesEachMinuteWithinTheLimit) {
  const std::string stream = StreamHeader() + Minute("DL0ABC", 1) +
                             Minute("DL0ABC", 2) + Minute("DL0ABC", 3);
  test_support::Process process;
  process.argv = {BEACONBENCH_BINARY,     "listen", "--start",
                  "2027-01-02T10:03:00Z", "--save", Path("saved"),
                  "--save-limit",         "9",      "-"};
  process.input = stream;
  const test_support::ProcessResult result = RunProcess(process);
  EXPECT_EQ(result.exit_status, 0) << result.errors;
  EXPECT_EQ(result.errors, "");
  // A minute is 2.88 MB of float samples and a picture of about 1 MB:
  // two fit.
  EXPECT_FALSE(fs::exists(Path("saved/20270102T1003Z.wav")));
  for (const char* name : {"20270102T1004Z", "20270102T1005Z"}) {
    EXPECT_EQ(fs::file_size(Path("saved/") + name + ".wav"), 80u + 2880000u);
    EXPECT_TRUE(fs::exists(Path("saved/") + name + ".png"));
  }
}

// Every sample of a sound file as check reads it, at the file's rate.
std::vector<float> ReadSamples(const std::string& path) {
  SoundReader::Opened opened = SoundReader::Open(path, 1);
  EXPECT_TRUE(opened.reader) << opened.error;
  if (!opened.reader) return {};
  std::vector<float> samples, block(4096);
  while (const std::size_t count = opened.reader->Read(block)) {
    samples.insert(samples.end(), block.begin(), block.begin() + count);
  }
  return samples;
}

struct SavedStream {
  std::string name;
  int format;  // of the WAV: 1 PCM, 3 float
  int bits;
  int rate;
};

void PrintTo(const SavedStream& stream, std::ostream* out) {
  *out << stream.name;
}

class SavedMinuteTest : public ListenProgramTest,
                        public testing::WithParamInterface<SavedStream> {};

// A minute of the beacon as a WAV stream, written to a file too; the
// float one at 2.5 times full scale at its peaks, the 48000 Hz one with
// each sample held four times. The saved minute holds the samples as
// they came in, resampled as check resamples the file (not at all at
// 12000 Hz), at their own level; and check reads it as it reads the
// original.
TEST_P(SavedMinuteTest, HoldsTheSamplesAsTheyCame) {
  const SavedStream& c = GetParam();
  const std::string pcm = Minute("DL0ABC", 1);
  std::string data;
  for (std::size_t k = 0; k + 1 < pcm.size(); k += 2) {
    const auto x = static_cast<std::int16_t>(
        static_cast<unsigned char>(pcm[k]) | (pcm[k + 1] << 8));
    for (int copy = 0; copy < c.rate / 12000; ++copy) {
      if (c.format == 3) {
        const float y = x * (2.5f / 32768);
        data.append(reinterpret_cast<const char*>(&y), 4);
      } else {
        data += pcm.substr(k, 2);
      }
    }
  }
  {
    std::ofstream out(Path("original.wav"), std::ios::binary);
    out << WavHeader(c.format, c.bits, c.rate, data.size()) << data;
  }
  test_support::Process process;
  process.argv = {
      BEACONBENCH_BINARY, "listen",      "--start", "2027-01-02T10:03:00Z",
      "--save",           Path("saved"), "-"};
  process.input = WavHeader(c.format, c.bits, c.rate, 0xffffffff) + data;
  const test_support::ProcessResult result = RunProcess(process);
  ASSERT_EQ(result.exit_status, 0) << result.errors;

  const std::string saved = Path("saved/20270102T1003Z.wav");
  const std::vector<float> heard = ReadSamples(Path("original.wav"));
  std::vector<float> expected;
  StreamResampler resampler(c.rate, 12000);
  resampler.Push(heard, expected);
  resampler.Finish(expected);
  const std::vector<float> kept = ReadSamples(saved);
  ASSERT_EQ(kept.size(), 720000u);
  EXPECT_TRUE(std::equal(kept.begin(), kept.end(), expected.begin()));
  const auto peak = [](const std::vector<float>& x) {
    float p = 0;
    for (const float v : x) p = std::max(p, std::abs(v));
    return p;
  };
  EXPECT_FLOAT_EQ(peak(kept), peak(expected));
  if (c.format == 3) {
    EXPECT_GT(peak(kept), 1.5f);
  }

  const auto checked = Run({"check", Path("original.wav")});
  EXPECT_NE(checked.output.find("PI4  DL0ABC"), std::string::npos)
      << checked.output;
  EXPECT_EQ(Run({"check", saved}).output, checked.output);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, SavedMinuteTest,
    testing::Values(SavedStream{"float_beyond_full_scale", 3, 32, 12000},
                    SavedStream{"pcm_at_48000_hz", 1, 16, 48000}),
    [](const testing::TestParamInfo<SavedStream>& info) {
      return info.param.name;
    });

struct BadInput {
  std::string name;
  std::vector<std::string> args;
  std::string input;
  std::string error;  // what standard error must hold
};

class BadInputTest : public ListenProgramTest,
                     public testing::WithParamInterface<BadInput> {};

TEST_P(BadInputTest, SaysSoInOneLineAndEnds) {
  const BadInput& c = GetParam();
  test_support::Process process;
  process.argv = {BEACONBENCH_BINARY, "listen"};
  process.argv.insert(process.argv.end(), c.args.begin(), c.args.end());
  process.input = c.input;
  const test_support::ProcessResult result = RunProcess(process);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(Lines(result.errors).size(), 1u) << result.errors;
  EXPECT_NE(result.errors.find(c.error), std::string::npos) << result.errors;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, BadInputTest,
    testing::Values(
        BadInput{"no_such_card",
                 {"--device", "no card is called this"},
                 "",
                 "beaconbench: no sound card 'no card is called this' "
                 "records; 'beaconbench listen --list' names those that do"},
        BadInput{"log_in_a_missing_folder",
                 {"--log", "/nonexistent/folder/log.jsonl", "-"},
                 "",
                 "beaconbench: cannot write /nonexistent/folder/log.jsonl: No "
                 "such file or directory"},
        BadInput{"not_sound",
                 {"-"},
                 "just some text, not a sound\n",
                 "beaconbench: standard input: not a sound stream"}),
    [](const testing::TestParamInfo<BadInput>& info) {
      return info.param.name;
    });

}  // namespace
}  // namespace beaconbench
