// SPDX-License-Identifier: GPL-3.0-or-later
// The Arduino library's Beacon example as a builder makes it: built with
// avr-gcc (and with Debian's arduino-builder and Arduino core), run for a
// minute on beacon_sim's ATmega328P with a GPS, and its DDS trace heard
// by beaconbench sound and decoded by beaconbench check.
// Every change of the DDS is timed against the minute beaconbench plans
// for the same message, CW and tones; faulty copies of the sketch are
// named by check --expect.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "beaconbench/beacon/symbols.h"
#include "beaconbench/beacon/tones.h"
#include "beaconbench/sound/dds_trace_sound.h"
#include "beaconbench/sound/minute_plan.h"
#include "firmware/sim/dds_trace.h"
#include "firmware/sim/tests/minute_changes.h"
#include "shared/testing/json.h"
#include "shared/testing/jt4code.h"
#include "shared/testing/run_process.h"

namespace beaconbench {
namespace {

namespace fs = std::filesystem;

// What the example sends, as its sketch sets it.
constexpr char kPi4Message[] = "PI4ABC";
constexpr char kJt4Message[] = "CQ PI4ABC JO22";
constexpr char kPi4Cw[] = "PI4ABC JO22";
constexpr char kJt4Cw[] = "PI4ABC";
constexpr double kTolerance = 1e-3;  // every change within 1 ms

std::string ReadText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

test_support::ProcessResult RunIn(std::vector<std::string> argv,
                                  const fs::path& folder) {
  test_support::Process process;
  process.argv = std::move(argv);
  process.folder = folder;
  process.deadline = std::chrono::minutes(3);
  return test_support::RunProcess(process);
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// corvane's options for a words file, from the command the sketch gives
// for it: "corvane --print --format c OPTIONS... --output FILE".
std::vector<std::string> CorvaneOptions(const std::string& sketch,
                                        const std::string& file) {
  std::istringstream lines(sketch);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t at = line.find("corvane --print --format c ");
    if (at == std::string::npos) continue;
    std::vector<std::string> words = Words(line.substr(at));
    if (words.size() < 6 || words.back() != file) continue;
    return {words.begin() + 4, words.end() - 2};
  }
  return {};
}

// The plan in beaconbench's terms; the same options go to sound.
struct Plan {
  DdsChoice dds;
  std::vector<std::string> sound_options;
};

Plan PlanOf(const std::vector<std::string>& corvane) {
  Plan plan;
  ToneChoice& tones = plan.dds.tones;
  for (std::size_t k = 0; k + 1 < corvane.size(); k += 2) {
    const std::string& name = corvane[k];
    const std::string& value = corvane[k + 1];
    if (name == "--mode") {
      tones.mode = value == "PI4" ? Mode::kPi4 : Mode::kJt4;
      if (tones.mode == Mode::kJt4) tones.submode = value[0];
      const std::vector<std::string> sound =
          tones.mode == Mode::kPi4
              ? std::vector<std::string>{"--mode", "pi4"}
              : std::vector<std::string>{"--mode", "jt4", "--submode", value};
      plan.sound_options.insert(plan.sound_options.end(), sound.begin(),
                                sound.end());
      continue;
    }
    if (name == "--fout") plan.dds.fout_mhz = value;
    if (name == "--mult") plan.dds.mult = value;
    if (name == "--fref") plan.dds.fref_mhz = value;
    if (name == "--ref-tone") tones.ref_tone = value;
    if (name == "--up-tone") tones.up_tone = value;
    if (name == "--down-tone") tones.down_tone = value;
    plan.sound_options.insert(plan.sound_options.end(), {name, value});
  }
  return plan;
}

class SketchTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(testing::TempDir()) /
              ("beacon_sketch_" + std::to_string(::getpid()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    sketch_text_ = ReadText(fs::path(BEACON_SKETCH) / "Beacon.ino");
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(folder_);
  }

  // The sketch in `sketch` built with the flags; returns build_sketch's
  // report of the flash and RAM.
  std::string Build(const fs::path& sketch, const std::string& elf,
                    std::vector<std::string> flags) {
    std::vector<std::string> argv = {"/bin/sh", BUILD_SKETCH, sketch.string(), elf,
                                     "-Werror"};
    argv.insert(argv.end(), flags.begin(), flags.end());
    const auto built = RunIn(argv, folder_);
    EXPECT_EQ(built.exit_status, 0) << built.errors;
    return built.output;
  }

  // The sketch as the Arduino IDE builds it for an Uno: the library in a
  // sketchbook's libraries, the sketch (its own copy, named as its
  // folder) built by arduino-builder with the Arduino AVR core, JT4 chosen
  // by its #define as a builder would. Returns the ELF, or "" with the
  // reason in `skipped` when the tools are not there.
  std::string BuildWithArduino(bool jt4, std::string& skipped) {
    if (std::string(ARDUINO_BUILDER).empty() ||
        !fs::is_directory(ARDUINO_HARDWARE "/arduino/avr")) {
      skipped =
          "needs Debian's arduino-builder and arduino-core-avr "
          "(./dev setup installs them)";
      return "";
    }
    const fs::path library =
        fs::path(BEACON_SKETCH).parent_path().parent_path();
    fs::create_directories(folder_ / "libraries");
    fs::copy(library, folder_ / "libraries" / "BeaconEncoder",
             fs::copy_options::recursive);
    const fs::path sketch = folder_ / "Beacon";
    fs::copy(BEACON_SKETCH, sketch, fs::copy_options::recursive);
    if (jt4) {
      std::string text = ReadText(sketch / "Beacon.ino");
      const std::string choice = "// #define BEACON_JT4\n";
      const std::size_t at = text.find(choice);
      EXPECT_NE(at, std::string::npos)
          << "Beacon.ino has no '" << choice << "'";
      if (at == std::string::npos) return "";
      text.replace(at, choice.size(), "#define BEACON_JT4\n");
      WriteText(sketch / "Beacon.ino", text);
    }
    fs::create_directories(folder_ / "arduino");
    // The library's README gives the two -prefs for Debian's core.
    // clang-format off
    const auto built = RunIn(
        {ARDUINO_BUILDER, "-hardware", ARDUINO_HARDWARE, "-tools", "/usr/bin",
         "-libraries", (folder_ / "libraries").string(),
         "-fqbn", "arduino:avr:uno", "-core-api-version", "10819",
         "-build-path", (folder_ / "arduino").string(),
         "-prefs", "tools.ctags.path=/usr/bin",
         "-prefs",
         "tools.ctags.pattern=\"{path}/arduino-ctags\" -u --language-force=c++ "
         "-f - --c++-kinds=svpf --fields=KSTtzns --line-directives "
         "\"{source_file}\"",
         "-prefs", "compiler.cpp.extra_flags=-DDECIMAL_DIG=17",
         (sketch / "Beacon.ino").string()},
        folder_);
    // clang-format on
    EXPECT_EQ(built.exit_status, 0) << built.output << built.errors;
    return (folder_ / "arduino" / "Beacon.ino.elf").string();
  }

  // A minute of the ELF in beacon_sim, its trace's loads.
  std::vector<dds_load> Simulate(const std::string& elf, double ppm) {
    const auto simulated =
        RunIn({BEACON_SIM, "--crystal-ppm", std::to_string(ppm), elf,
             "trace.txt"},
            folder_);
    EXPECT_EQ(simulated.exit_status, 0) << simulated.errors;
    const DdsTrace trace = ReadDdsTrace(ReadText(folder_ / "trace.txt"));
    EXPECT_EQ(trace.error, "");
    return trace.loads;
  }

  // The trace heard and checked: check's JSON report.
  test_support::JsonValue Check(const Plan& plan, const std::string& expect) {
    std::vector<std::string> sound = {BEACONBENCH, "sound", "--dds-trace",
                                      "trace.txt", "-o", "minute.wav"};
    sound.insert(sound.end(), plan.sound_options.begin(),
                 plan.sound_options.end());
    const auto heard = RunIn(sound, folder_);
    EXPECT_EQ(heard.exit_status, 0) << heard.errors;
    std::vector<std::string> check = {BEACONBENCH, "check", "--minute",
                                      "--format", "json", "--expect", expect};
    if (plan.dds.tones.mode == Mode::kJt4) {
      check.insert(check.end(), {"--mode", "jt4", "--submode",
                                 std::string(1, plan.dds.tones.submode)});
    }
    check.push_back("minute.wav");
    const auto checked = RunIn(check, folder_);
    const auto report = test_support::JsonReader::Parse(checked.output);
    EXPECT_TRUE(report) << checked.output << checked.errors;
    return report.value_or(test_support::JsonValue{});
  }

  fs::path folder_;
  std::string sketch_text_;
};

struct MinuteCase {
  const char* name;
  bool jt4;
  double ppm;
  bool arduino = false;  // built by arduino-builder with the Arduino core
};

void PrintTo(const MinuteCase& c, std::ostream* out) { *out << c.name; }

class BeaconMinute : public SketchTest,
                     public testing::WithParamInterface<MinuteCase> {};

TEST_P(BeaconMinute, DecodesAsTheMessageWithEveryChangeOnTime) {
  const MinuteCase& c = GetParam();
  const std::string words =
      c.jt4 ? "dds_tuning_words_jt4.h" : "dds_tuning_words.h";
  const Plan plan = PlanOf(CorvaneOptions(sketch_text_, words));
  ASSERT_FALSE(plan.sound_options.empty()) << "no corvane line for " << words;
  const std::string message = c.jt4 ? kJt4Message : kPi4Message;
  const std::string cw = c.jt4 ? kJt4Cw : kPi4Cw;
  std::string elf = (folder_ / "beacon.elf").string();
  if (c.arduino) {
    std::string skipped;
    elf = BuildWithArduino(c.jt4, skipped);
    if (!skipped.empty()) GTEST_SKIP() << skipped;
    ASSERT_FALSE(HasFailure());
  } else {
    Build(BEACON_SKETCH, elf,
          c.jt4 ? std::vector<std::string>{"-DBEACON_JT4"}
                : std::vector<std::string>{});
  }
  const std::vector<dds_load> loads = Simulate(elf, c.ppm);
  ASSERT_FALSE(HasFailure());

  // The trace against the minute beaconbench plans.
  const DdsPlan dds = PlanDds(plan.dds);
  ASSERT_EQ(dds.error, "");
  const Mode mode = c.jt4 ? Mode::kJt4 : Mode::kPi4;
  const BeaconSymbols encoded = EncodeBeacon(mode, message);
  const BeaconTones tones = PlanBeaconTones(plan.dds.tones);
  const MinutePlan minute = PlanMinute({.mode = mode,
                                        .symbols = encoded.symbols,
                                        .tones_hz = tones.hz,
                                        .sequence = true,
                                        .cw = cw});
  const std::vector<Change> ideal = IdealChanges(minute);
  const std::vector<Change> sent = TraceChanges(loads, dds);
  ASSERT_EQ(sent.size(), ideal.size());
  double worst = 0;
  for (std::size_t k = 0; k < ideal.size(); ++k) {
    EXPECT_NEAR(sent[k].seconds, ideal[k].seconds, kTolerance)
        << "change " << k;
    EXPECT_EQ(sent[k].on, ideal[k].on) << "change " << k;
    EXPECT_NEAR(sent[k].hz, ideal[k].hz, 0.05) << "change " << k;
    worst = std::max(worst, std::fabs(sent[k].seconds - ideal[k].seconds));
  }
  std::printf("%zu changes, the worst %.1f us from its time\n", ideal.size(),
              worst * 1e6);
  RecordProperty("worst_us", std::to_string(std::lround(worst * 1e6)));

  const test_support::JsonValue report = Check(plan, message);
  const auto* decodes = report.Find("decodes");
  ASSERT_TRUE(decodes && decodes->items.size() == 1);
  const test_support::JsonValue& decode = decodes->items[0];
  EXPECT_EQ(decode.Find("message")->text, message);
  EXPECT_NEAR(decode.Find("dt_s")->number, 0, 0.01);
  // After JT4 check reads neither the CW nor the 3 s of carrier, not even
  // from sound's own minute of the same message and CW; the trace's CW
  // and carrier are the planned ones all the same, change by change.
  if (!c.jt4) {
    EXPECT_EQ(report.Find("cw")->text, cw);
    EXPECT_NEAR(report.Find("carrier_hz")->number, tones.hz[ReferenceTone],
                0.5);
  }
  const test_support::JsonValue* expected = report.Find("expected");
  ASSERT_TRUE(expected);
  EXPECT_TRUE(expected->Find("present")->boolean);
  EXPECT_EQ(expected->Find("symbol_errors")->number, 0);
  EXPECT_EQ(expected->Find("fault")->kind, test_support::JsonValue::Kind::kNull);

  if (!c.jt4) return;
  // WSJT-X's decoder, a black box, on the same sound.
  const std::string missing = test_support::WsjtxToolMissing(JT9, "jt9");
  ASSERT_TRUE(missing.empty()) << missing;
  const auto jt9 = RunIn({JT9, "-4", "-b", std::string(1, plan.dds.tones.submode),
                        "-d", "3", "-f", "1270", "-F", "500", "-a",
                        folder_.string(), "-t", folder_.string(), "minute.wav"},
                       folder_);
  ASSERT_EQ(jt9.exit_status, 0) << jt9.errors;
  EXPECT_NE(jt9.output.find(message), std::string::npos) << jt9.output;
}

INSTANTIATE_TEST_SUITE_P(
    Example, BeaconMinute,
    testing::Values(MinuteCase{"pi4", false, 0},
                    // The GPS pulses at true seconds, the crystal off.
                    MinuteCase{"pi4_crystal_100ppm_fast", false, 100},
                    MinuteCase{"pi4_crystal_100ppm_slow", false, -100},
                    MinuteCase{"jt4", true, 0},
                    // With the Arduino core's init() before setup(): its
                    // timers and its UART left as the core sets them.
                    MinuteCase{"pi4_arduino_builder", false, 0, true},
                    MinuteCase{"jt4_arduino_builder", true, 0, true}),
    [](const testing::TestParamInfo<MinuteCase>& info) {
      return std::string(info.param.name);
    });

// Tone 0's word and tone 3's exchanged in the table: the lines swapped.
bool ExchangeTones(std::string& words) {
  const std::size_t zero = words.find("/* Tone 0 ");
  const std::size_t three = words.find("/* Tone 3 ");
  if (zero == std::string::npos || three == std::string::npos) return false;
  const auto line = [&words](std::size_t at) {
    const std::size_t begin = words.rfind('\n', at) + 1;
    return std::pair{begin, words.find('\n', at) - begin};
  };
  const auto [zero_at, zero_size] = line(zero);
  const auto [three_at, three_size] = line(three);
  const std::string zero_line = words.substr(zero_at, zero_size);
  const std::string three_line = words.substr(three_at, three_size);
  words.replace(three_at, three_size, zero_line);
  words.replace(zero_at, zero_size, three_line);
  return true;
}

// The symbols sent last first: reversed after encoding.
bool ReverseSymbols(std::string& sketch) {
  const std::string start = "  beacon_start(&config);";
  const std::size_t at = sketch.find(start);
  if (at == std::string::npos) return false;
  sketch.insert(at,
                "  for (int k = 0; k < PI4_SYMBOL_COUNT / 2; ++k) {\n"
                "    const uint8_t first = symbols[k];\n"
                "    symbols[k] = symbols[PI4_SYMBOL_COUNT - 1 - k];\n"
                "    symbols[PI4_SYMBOL_COUNT - 1 - k] = first;\n"
                "  }\n");
  return true;
}

struct FaultCase {
  const char* name;
  const char* file;  // of the sketch, changed
  bool (*edit)(std::string& text);
  const char* fault;  // as check names it
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class FaultySketch : public SketchTest,
                     public testing::WithParamInterface<FaultCase> {};

TEST_P(FaultySketch, IsNamedByCheck) {
  const FaultCase& c = GetParam();
  const fs::path sketch = folder_ / "Beacon";
  fs::create_directories(sketch);
  for (const auto& entry : fs::directory_iterator(BEACON_SKETCH)) {
    fs::copy_file(entry.path(), sketch / entry.path().filename());
  }
  std::string text = ReadText(sketch / c.file);
  ASSERT_TRUE(c.edit(text)) << c.file << " is not as the fault expects";
  WriteText(sketch / c.file, text);

  const Plan plan = PlanOf(CorvaneOptions(sketch_text_, "dds_tuning_words.h"));
  const std::string elf = (folder_ / "beacon.elf").string();
  Build(sketch, elf, {});
  Simulate(elf, 0);
  ASSERT_FALSE(HasFailure());
  const test_support::JsonValue report = Check(plan, kPi4Message);
  const test_support::JsonValue* expected = report.Find("expected");
  ASSERT_TRUE(expected);
  ASSERT_EQ(expected->Find("fault")->kind,
            test_support::JsonValue::Kind::kString);
  EXPECT_EQ(expected->Find("fault")->text, c.fault);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultySketch,
    testing::Values(FaultCase{"tones_exchanged", "dds_tuning_words.h",
                              ExchangeTones, "tones_exchanged"},
                    FaultCase{"order_reversed", "Beacon.ino", ReverseSymbols,
                              "order_reversed"}),
    [](const testing::TestParamInfo<FaultCase>& info) {
      return std::string(info.param.name);
    });

// A GPS without a fix (RMC status V) leaves the DDS off, and the sketch
// says why.
TEST_F(SketchTest, WaitsWithoutAFix) {
  const std::string elf = (folder_ / "beacon.elf").string();
  Build(BEACON_SKETCH, elf, {});
  const auto simulated =
      RunIn({BEACON_SIM, "--no-fix", elf, "trace.txt"}, folder_);
  ASSERT_EQ(simulated.exit_status, 0) << simulated.errors;
  const std::string text = ReadText(folder_ / "trace.txt");
  const DdsTrace trace = ReadDdsTrace(text);
  ASSERT_EQ(trace.error, "");
  for (const dds_load& load : trace.loads) {
    EXPECT_NE(load.control & DDS_POWER_DOWN, 0) << load.seconds;
  }
  EXPECT_NE(text.find("sketch: waiting for the GPS: its pulse and a fix"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("sketch: sending the minute"), std::string::npos)
      << text;
}

// The words beside the sketch are corvane's, made by the commands the
// sketch gives, never typed.
TEST_F(SketchTest, TuningWordsAreCorvanesForTheSketchsPlan) {
  for (const std::string file : {"dds_tuning_words.h", "dds_tuning_words_jt4.h"}) {
    std::vector<std::string> argv = {CORVANE, "--print", "--format", "c"};
    const std::vector<std::string> options = CorvaneOptions(sketch_text_, file);
    ASSERT_FALSE(options.empty()) << "no corvane line for " << file;
    argv.insert(argv.end(), options.begin(), options.end());
    const auto made = RunIn(argv, folder_);
    EXPECT_EQ(made.exit_status, 0) << made.errors;
    EXPECT_EQ(made.output, ReadText(fs::path(BEACON_SKETCH) / file)) << file;
  }
}

// An AD9851 on a 30 MHz crystal, planned at six times it: the sketch with
// BEACON_AD9851 switches the multiplier on in every load and is heard as
// planned; without it the DDS would run on the crystal alone, and the
// minute is nowhere near the plan.
TEST_F(SketchTest, Ad9851SendsOnTheMultiplierThePlanNeeds) {
  const std::vector<std::string> corvane = {
      "--mode", "PI4", "--fout", "28.2225", "--mult", "1", "--fref", "180"};
  Plan plan = PlanOf(corvane);
  plan.sound_options.push_back("--ref-multiplier");
  for (const bool defined : {true, false}) {
    SCOPED_TRACE(defined ? "BEACON_AD9851 defined"
                         : "BEACON_AD9851 left out");
    const fs::path sketch = folder_ / (defined ? "with" : "without") / "Beacon";
    fs::create_directories(sketch);
    for (const auto& entry : fs::directory_iterator(BEACON_SKETCH)) {
      fs::copy_file(entry.path(), sketch / entry.path().filename());
    }
    std::vector<std::string> argv = {CORVANE, "--print", "--format", "c",
                                     "--output",
                                     (sketch / "dds_tuning_words.h").string()};
    argv.insert(argv.end(), corvane.begin(), corvane.end());
    const auto made = RunIn(argv, folder_);
    ASSERT_EQ(made.exit_status, 0) << made.errors;
    const std::vector<std::string> flags =
        defined ? std::vector<std::string>{"-DBEACON_AD9851"}
                : std::vector<std::string>{};
    const std::string elf = (sketch / "beacon.elf").string();
    Build(sketch, elf, flags);
    Simulate(elf, 0);
    ASSERT_FALSE(HasFailure());
    const test_support::JsonValue report = Check(plan, kPi4Message);
    const test_support::JsonValue* expected = report.Find("expected");
    ASSERT_TRUE(expected);
    EXPECT_EQ(expected->Find("present")->boolean, defined);
    if (defined) {
      EXPECT_EQ(expected->Find("symbol_errors")->number, 0);
    }
  }
}

// Room to spare on an ATmega328P, and no heap.
TEST_F(SketchTest, FitsAnAtmega328pWithoutAHeap) {
  for (const bool jt4 : {false, true}) {
    const std::string elf = (folder_ / (jt4 ? "jt4.elf" : "pi4.elf")).string();
    const std::string report =
        Build(BEACON_SKETCH, elf,
              jt4 ? std::vector<std::string>{"-DBEACON_JT4"}
                  : std::vector<std::string>{});
    int flash = 0, ram = 0;
    ASSERT_EQ(std::sscanf(report.c_str(), "flash %d bytes of 32768, RAM %d",
                          &flash, &ram),
              2)
        << report;
    std::printf("%s: %s", jt4 ? "JT4" : "PI4", report.c_str());
    EXPECT_LE(flash, 16384);
    EXPECT_LE(ram, 1024);
    const auto symbols = RunIn({AVR_NM, elf}, folder_);
    ASSERT_EQ(symbols.exit_status, 0) << symbols.errors;
    EXPECT_EQ(symbols.output.find(" malloc"), std::string::npos);
  }
}

}  // namespace
}  // namespace beaconbench
