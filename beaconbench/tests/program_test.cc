// SPDX-License-Identifier: GPL-3.0-or-later
// The built beaconbench as a user runs it: what it says, its exit status,
// and what it leaves in the folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "beaconbench/sound/dds_trace_sound.h"
#include "beaconbench/sound/sound_command.h"
#include "shared/testing/run_process.h"

namespace beaconbench {
namespace {

namespace fs = std::filesystem;

// Runs the built program in a folder of its own for each test and compares its exit status, output
// and error text, and the files it leaves, with exact expectations. Run starts the program and
// returns what it printed; Read then fetches a file from the same folder. The expected statuses
// follow one scheme: 0 when the work was done, 2 when the command line is refused, and 1 when a
// file or stream fails.
class ProgramTest : public testing::Test {
 protected:
  // The process id and test name keep tests that run at the same time apart, and the removal
  // clears what an aborted run may have left. A parameterised test's name contains a slash, as in
  // "/0", so the path can be two levels deep and needs create_directories.
  void SetUp() override {
    folder_ = fs::path(testing::TempDir()) /
              ("beaconbench_program_" + std::to_string(::getpid()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // With stdout_path given, descriptor 1 is pointed at that path before the program runs. The path
  // is opened without O_CREAT, so it must exist already, as /dev/full does. Status 125 marks a
  // failure of this redirection, since the tests expect only 0, 1 and 2 from the program itself.
  test_support::ProcessResult Run(std::vector<std::string> args,
                                  std::string stdout_path = "") {
    test_support::Process process;
    process.argv = {BEACONBENCH_BINARY};
    process.argv.insert(process.argv.end(), args.begin(), args.end());
    process.folder = folder_;
    if (!stdout_path.empty()) {
      process.set_up = [path = stdout_path] {
        const int fd = ::open(path.c_str(), O_WRONLY);
        if (fd < 0 || ::dup2(fd, 1) < 0) ::_exit(125);
      };
    }
    return test_support::RunProcess(process);
  }

  // Binary mode keeps the bytes unchanged. A file that cannot be opened reads as an empty string,
  // so a missing file shows up as a failed comparison.
  std::string Read(const std::string& name) {
    std::ifstream in(folder_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path folder_;
};

TEST_F(ProgramTest, AnswersHelpVersionAndNamesItsCommands) {
  const auto help = Run({"--help"});
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_NE(help.output.find("beaconbench sound"), std::string::npos);
  EXPECT_NE(help.output.find("beaconbench check"), std::string::npos);
  const auto sound_help = Run({"sound", "--help"});
  EXPECT_EQ(sound_help.exit_status, 0);
  // Compared with the constant itself, so a change to the help text needs no change here.
  EXPECT_EQ(sound_help.output, SoundUsage);
  const auto version = Run({"--version"});
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_EQ(version.output, "beaconbench " BEACONBENCH_VERSION "\n");

  const auto none = Run({});
  EXPECT_EQ(none.exit_status, 2);
  EXPECT_NE(none.errors.find("Usage:"), std::string::npos);
  const auto other = Run({"play", "x.wav"});
  EXPECT_EQ(other.exit_status, 2);
  EXPECT_EQ(other.errors,
            "beaconbench: 'play' is no command; use sound, check or listen\n"
            "Try 'beaconbench --help' for more information.\n");
  // The command line is well formed and only the file is absent, hence status 1 and no hint about
  // the help.
  const auto check = Run({"check", "x.wav"});
  EXPECT_EQ(check.exit_status, 1);
  EXPECT_EQ(check.errors,
            "beaconbench: cannot read x.wav: No such file or directory\n");
}

TEST_F(ProgramTest, WritesTheFileAndSaysWhatADecoderShouldFind) {
  const auto run =
      Run({"sound", "--cw", "DL0ABC JO62QM", "--dt", "0.5", "dl0abc"});
  EXPECT_EQ(run.exit_status, 0) << run.errors;
  EXPECT_EQ(run.output,
            "beacon.wav: 60.0 s, PI4 'DL0ABC  ' from 0.50 s, tones 1153.27 "
            "1387.65 1622.02 1856.40 Hz\n");
  // The lower-case message is sent in capitals and padded to eight characters; the notice goes to
  // standard error, apart from the report.
  EXPECT_EQ(run.errors, "beaconbench: the message is sent as 'DL0ABC  '\n");
  // A 44-byte header, then two bytes for each of 60 * 12000 samples: 1440044 bytes.
  EXPECT_EQ(Read("beacon.wav").size(), 44u + 2 * 720000);

  // To standard output, the same bytes and nothing else.
  const auto piped =
      Run({"sound", "-o", "-", "--cw", "DL0ABC JO62QM", "--dt=0.5", "DL0ABC"});
  EXPECT_EQ(piped.exit_status, 0) << piped.errors;
  EXPECT_EQ(piped.errors, "");
  // Compared inside EXPECT_TRUE so that a failure does not print more than a megabyte of binary
  // data.
  EXPECT_TRUE(piped.output == Read("beacon.wav"));
}

TEST_F(ProgramTest, SaysWhatItChangedOrCutOfJt4) {
  // The three message words are separate arguments; the program joins them with spaces and
  // capitalises them.
  const auto run =
      Run({"sound", "--mode", "jt4", "--submode", "G", "--sequence", "--cw",
           "DL0ABC JO62QM", "cq", "dl0abc", "jo62"});
  EXPECT_EQ(run.exit_status, 0) << run.errors;
  EXPECT_EQ(run.errors,
            "beaconbench: the message is sent as 'CQ DL0ABC JO62'\n"
            "beaconbench: warning: the CW identification does not fit in the "
            "minute; it is cut at 59.5 s\n");
  // The tones lie 315 Hz apart, which is 72 * 4.375 Hz, around a centre of 1270.46 Hz.
  EXPECT_EQ(run.output,
            "beacon.wav: 60.0 s, JT4G 'CQ DL0ABC JO62' from 1.00 s, tones "
            "797.96 1112.96 1427.96 1742.96 Hz\n");
}

TEST_F(ProgramTest, TakesItsOwnStandardOutputByNameForMinus) {
  const auto named = Run({"sound", "--no-sequence", "-o", "/dev/stdout", "X"});
  const auto minus = Run({"sound", "--no-sequence", "-o", "-", "X"});
  EXPECT_EQ(named.exit_status, 0) << named.errors;
  // The data alone is 146 symbols of 2000 samples, a sixth of a second each, so 584044 bytes with
  // the header. A report mixed into the stream would break this size.
  EXPECT_EQ(named.output.size(), 44u + 2 * 146 * 2000);
  EXPECT_TRUE(named.output == minus.output);
}

TEST_F(ProgramTest, TellsHowFarTheNoiseTurnedTheSoundDown) {
  const auto run = Run({"sound", "--no-sequence", "--snr", "-10", "--seed", "3",
                        "-o", "n.wav", "DL0ABC"});
  EXPECT_EQ(run.exit_status, 0) << run.errors;
  // rfind with position 0 matches only at the start, which makes this a prefix test. The number of
  // decibels that follows is left open.
  EXPECT_EQ(run.errors.rfind("beaconbench: the noise's peaks turned the sound "
                             "down by ",
                             0),
            0u)
      << run.errors;
  EXPECT_NE(run.errors.find(" dB, so that nothing clips\n"), std::string::npos);
}

// One refused command line: args follow the word "sound", and error leaves out the program's name
// and the closing hint, which the test adds.
struct BadInput {
  std::vector<std::string> args;
  std::string error;  // the first line of standard error
};

// ProgramTest already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class BadInputTest : public ProgramTest,
                     public testing::WithParamInterface<BadInput> {};

TEST_P(BadInputTest, SaysWhatInOneLineAndLeavesTheFileAsItWas) {
  // Planted under the default output name, so that its survival shows the input was refused before
  // anything was written. The temporary stream closes at the end of this statement, before the
  // program starts.
  std::ofstream(folder_ / "beacon.wav") << "an older file";
  std::vector<std::string> args = {"sound"};
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  const auto run = Run(args);
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors,
            "beaconbench: " + GetParam().error +
                "\nTry 'beaconbench sound --help' for more information.\n");
  EXPECT_EQ(Read("beacon.wav"), "an older file");
}

// The figures in the messages follow from the tone plan: an offset of -1200 Hz moves 1153.27 Hz to
// -46.73 Hz and 1856.40 Hz to 656.40 Hz. The data lasts 146 / 6 = 24.3 s, so a start at -30 s ends
// before the sound begins.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadInputTest,
    testing::Values(
        BadInput{{"--cw", "DL0ABC", "--snr", "-15 dB", "DL0ABC"},
                 "--snr '-15 dB' is not a number"},
        BadInput{{"--cw", "DL0ABC #1", "DL0ABC"},
                 "--cw: Morse cannot send '#'"},
        BadInput{{"--cw", "DL0ABC", "--up-tone", "400Hz", "DL0ABC"},
                 "--up-tone '400Hz' is not a number"},
        BadInput{{"--cw", "DL0ABC", "--down-tone", "7000", "DL0ABC"},
                 "the tones reach from 400.00 Hz to 7000.00 Hz, beyond the "
                 "sound's 0 to 6000 Hz"},
        BadInput{{"--no-sequence", "--offset-hz", "-1200", "DL0ABC"},
                 "the tones reach from -46.73 Hz to 656.40 Hz, beyond the "
                 "sound's 0 to 6000 Hz"},
        BadInput{{"--no-sequence", "--dt", "-30", "DL0ABC"},
                 "--dt -30 leaves nothing of the transmission in the "
                 "sound"},
        BadInput{{"--cw", "DL0ABC"},
                 "no MESSAGE: give the text the beacon sends"},
        BadInput{{"--mode", "jt4", "CQ", "DL0ABC", "#1"},
                 "a JT4 message cannot send '#'; it takes 0-9, A-Z, space and "
                 "+ - . / ?"},
        BadInput{{"--mode", "jt4", " ", " "},
                 "a JT4 message needs more than spaces"}));

TEST_F(ProgramTest, SaysWhyItCouldNotWriteAndExitsWithOne) {
  const auto missing =
      Run({"sound", "--no-sequence", "-o", "no/such/folder.wav", "DL0ABC"});
  EXPECT_EQ(missing.exit_status, 1);
  EXPECT_EQ(missing.output, "");
  EXPECT_EQ(missing.errors,
            "beaconbench: cannot write no/such/folder.wav: the folder "
            "no/such does not exist; nothing was written\n");
  // /dev/full can be opened, but each write to it fails for lack of space, so the error arises
  // while the sound is being written.
  const auto full =
      Run({"sound", "--no-sequence", "-o", "-", "DL0ABC"}, "/dev/full");
  EXPECT_EQ(full.exit_status, 1);
  EXPECT_EQ(full.errors,
            "beaconbench: cannot write standard output: No space left on "
            "device\n");
}

TEST_F(ProgramTest, HearsADdsTraceAndNamesItsBadLine) {
  const std::vector<std::string> plan = {"--fout", "28.3225", "--mult", "1",
                                         "--fref", "125"};
  const DdsPlan dds = PlanDds({.fout_mhz = "28.3225", .mult = "1",
                               .fref_mhz = "125"});
  ASSERT_EQ(dds.error, "");
  // The tuning word for 1000 Hz above the plan's carrier: the fraction of the reference frequency
  // scaled by 2^32, with 0.5 added to round to the nearest whole word.
  const auto word = static_cast<std::uint32_t>(
      (1000 + dds.ssb_carrier_hz) / dds.fref_hz * 4294967296.0 + 0.5);
  char lines[128];
  std::snprintf(lines, sizeof lines,
                "# a tone, then off\n-0.5 00000000 04\n0.25 %08X 00\n"
                "30 %08X 04\n",
                word, word);
  std::ofstream(folder_ / "trace.txt") << lines;
  std::vector<std::string> args = {"sound", "--dds-trace", "trace.txt"};
  args.insert(args.end(), plan.begin(), plan.end());
  const auto run = Run(args);
  EXPECT_EQ(run.exit_status, 0) << run.errors;
  char hz[16];
  // The expected tone is computed back from the rounded word, because rounding can move it
  // slightly off 1000 Hz.
  std::snprintf(hz, sizeof hz, "%.2f", AudioFrequency(dds, word));
  // The comment line is not counted as a load. Both ends of the tone range are the same, as a
  // single frequency is heard.
  EXPECT_EQ(run.output, "beacon.wav: 60.0 s from 3 loads of trace.txt, "
                        "tones from " + std::string(hz) + " Hz to " + hz +
                        " Hz\n");
  EXPECT_EQ(Read("beacon.wav").size(), 44u + 2 * 60 * 12000);

  // Replaces the trace. The second line has seven digits in its word instead of eight, while the
  // valid first line shows that the right line number is reported.
  std::ofstream(folder_ / "trace.txt") << "0 00000000 00\n1 0000000 00\n";
  const auto bad = Run(args);
  EXPECT_EQ(bad.exit_status, 1);
  EXPECT_EQ(bad.errors,
            "beaconbench: trace.txt, line 2: not SECONDS WORD CONTROL (8 and "
            "2 hexadecimal digits); nothing was written\n");
  // Index 2 is the trace's file name, after "sound" and "--dds-trace"; the plan's options stay as
  // they were.
  args[2] = "missing.txt";
  const auto missing = Run(args);
  EXPECT_EQ(missing.exit_status, 1);
  EXPECT_EQ(missing.errors,
            "beaconbench: cannot read missing.txt: No such file or "
            "directory\n");
}

// Exit status 1 means that nothing was written: once the file is in
// place, a report that cannot be written is only a warning.
TEST_F(ProgramTest, AReportToAFullStandardOutputIsAWarningAfterTheFile) {
  // Only the report goes to the full device here, because the sound has a file of its own; that is
  // why the status is 0 and not the 1 of a sound sent to standard output.
  const auto run =
      Run({"sound", "--no-sequence", "-o", "cl.wav", "DL0ABC"}, "/dev/full");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.errors,
            "beaconbench: warning: cannot write the report to standard "
            "output: No space left on device; cl.wav was written\n");
  EXPECT_EQ(Read("cl.wav").size(), 44u + 2 * 146 * 2000);
}

// The waterfall is never drawn over the recording being checked, by any
// name; and a picture that cannot be written costs the picture alone: the
// report comes first, then one line on the picture.
TEST_F(ProgramTest, CheckPlotSparesTheRecordingAndTheReport) {
  ASSERT_EQ(Run({"sound", "--no-sequence", "-o", "rec.wav", "DL0ABC"})
                .exit_status,
            0);
  const std::string recording = Read("rec.wav");
  // Two more names for the same file. A hard link cannot be told from the original by resolving
  // paths, only by the file's identity; the symbolic link's relative target is resolved from the
  // folder the link lies in.
  fs::create_hard_link(folder_ / "rec.wav", folder_ / "same.wav");
  fs::create_symlink("rec.wav", folder_ / "link.wav");
  for (const char* plot : {"rec.wav", "./rec.wav", "same.wav", "link.wav"}) {
    const auto run = Run({"check", "--plot", plot, "rec.wav"});
    EXPECT_EQ(run.exit_status, 2) << plot;
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, "beaconbench: --plot " + std::string(plot) +
                              " is the recording being checked; give the "
                              "picture another name\n"
                              "Try 'beaconbench check --help' for more "
                              "information.\n");
    EXPECT_TRUE(Read("rec.wav") == recording) << plot;
  }

  // The report without a plot is the reference: the run whose picture fails must print exactly the
  // same.
  const auto alone = Run({"check", "rec.wav"});
  const auto unplotted = Run({"check", "--plot", "gone/w.png", "rec.wav"});
  EXPECT_EQ(unplotted.exit_status, 1);
  EXPECT_EQ(unplotted.output, alone.output);
  // Guards the comparison above, which two empty reports would also pass.
  EXPECT_NE(alone.output.find("DL0ABC"), std::string::npos);
  EXPECT_EQ(unplotted.errors,
            "beaconbench: cannot write gone/w.png: the folder gone does not "
            "exist; no picture written\n");
}

}  // namespace
}  // namespace beaconbench
