// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/sound/sound_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace beaconbench {
namespace {

// Checks how the words after "sound" become a SoundCommand, without making a sound or opening a
// file. Every test goes through Parse, which lets a braced list of literals stand for the command
// line. The first tests read back the fields of accepted commands and their defaults; the
// parameterized one runs a table of refused commands and compares the whole error text.
SoundCommand Parse(std::vector<std::string_view> words) {
  return ParseSoundCommand(words);
}

TEST(SoundCommandTest, TakesOptionsAmongTheWordsOfTheMessage) {
  // Values come both after "=" and as the next word, and "-15.5" after --snr is its value in spite
  // of the dash. The "--" ends the options, so "--JO62" belongs to the message.
  const SoundCommand c =
      Parse({"CQ", "--mode=JT4", "--submode", "g", "DL0ABC", "--snr", "-15.5",
             "--seed", "18446744073709551615", "--offset-hz", "+2.5",
             "--drift=-1", "--dt", "0.25", "-o", "-", "--", "--JO62"});
  ASSERT_EQ(c.action, SoundAction::kRun) << c.error;
  // Message words from both sides of the options are joined in order with single spaces.
  EXPECT_EQ(c.message, "CQ DL0ABC --JO62");
  EXPECT_EQ(c.tones.mode, Mode::kJt4);
  // Typed as "g": the submode is stored in upper case, as "JT4" was accepted in capitals for the
  // mode.
  EXPECT_EQ(c.tones.submode, 'G');
  // With no sequence there is no need for --cw, which this command line leaves out.
  EXPECT_FALSE(c.sequence);  // JT4's default
  // Exact comparison works because -15.5, 2.5 and 0.25 have exact binary values.
  EXPECT_EQ(c.snr_db, -15.5);
  // The largest seed shows that all 64 bits survive; read through a double, it would round to
  // 2^64.
  EXPECT_EQ(c.seed, UINT64_MAX);
  EXPECT_EQ(c.shift.offset_hz, 2.5);
  EXPECT_EQ(c.shift.drift_hz_per_minute, -1);
  EXPECT_EQ(c.dt_s, 0.25);
  EXPECT_EQ(c.output, "-");
}

TEST(SoundCommandTest, SendsTheMinuteOfPi4ByDefault) {
  // The identification is a single word with a space inside, so only the last word is the message.
  const SoundCommand c = Parse({"--cw", "DL0ABC JO62", "DL0ABC"});
  ASSERT_EQ(c.action, SoundAction::kRun) << c.error;
  EXPECT_EQ(c.tones.mode, Mode::kPi4);
  EXPECT_TRUE(c.sequence);
  EXPECT_EQ(c.cw, "DL0ABC JO62");
  // Left empty when not given; MessageSound then puts in CwWordsPerMinute.
  EXPECT_EQ(c.cw_wpm, std::nullopt);
  EXPECT_EQ(Parse({"--cw", "X", "--cw-wpm", "8.5", "X"}).cw_wpm, 8.5);
  // No value means no noise at all, which differs from 0 dB: AddAskedNoise returns at once when
  // this is empty.
  EXPECT_EQ(c.snr_db, std::nullopt);
  EXPECT_EQ(c.output, "beacon.wav");
  // Help wins although an unknown option follows it and the sequence has no --cw.
  EXPECT_EQ(Parse({"X", "--help", "--bogus"}).action, SoundAction::kHelp);
}

TEST(SoundCommandTest, HearsADdsTraceThroughCorvanesPlan) {
  // Neither --cw nor --no-sequence is given: a trace needs no identification, unlike a PI4
  // message.
  const SoundCommand c = Parse(
      {"--dds-trace", "trace.txt", "--fout=28.3225", "--mult", "1", "--fref",
       "125", "--config", "Reverse", "--ref-tone", "1000", "--snr", "-10"});
  ASSERT_EQ(c.action, SoundAction::kRun) << c.error;
  // RunSound takes the trace's path through the code when this name is not empty, and the
  // message's otherwise.
  EXPECT_EQ(c.dds_trace, "trace.txt");
  EXPECT_EQ(c.message, "");
  // The plan's numbers stay text as typed. They are judged later, by PlanDds, which reports a
  // --mult of "x" as not a number.
  EXPECT_EQ(c.dds.fout_mhz, "28.3225");
  EXPECT_EQ(c.dds.mult, "1");
  EXPECT_EQ(c.dds.fref_mhz, "125");
  EXPECT_EQ(c.dds.config, corvane::DdsConfig::kReverse);
  // Tone options must reach dds.tones too, because TraceSound hands PlanDds only the dds part of
  // the command.
  EXPECT_EQ(c.dds.tones.ref_tone, "1000");
  EXPECT_EQ(c.snr_db, -10);
  EXPECT_FALSE(c.dds.ref_multiplier);
  EXPECT_TRUE(
      Parse({"--dds-trace", "t.txt", "--ref-multiplier"}).dds.ref_multiplier);
}

// One refused command line and the full error it must give.
struct ErrorCase {
  // Views of string literals, which live as long as the program, so the table can be kept until
  // the tests run.
  std::vector<std::string_view> words;
  std::string error;
};

class SoundCommandErrorTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(SoundCommandErrorTest, SaysWhatIsWrongInOneLine) {
  const SoundCommand c = Parse(GetParam().words);
  EXPECT_EQ(c.action, SoundAction::kUsageError);
  // Equality, not a search: rewording a message in the parser means changing its row here too.
  EXPECT_EQ(c.error, GetParam().error);
}

const std::vector<std::string_view> Cw = {"--cw", "DL0ABC"};

// Many rows carry --no-sequence because the default PI4 minute would otherwise want --cw as well.
// Some rows also fix which of two faults is named: "--ref-multiplier" with "X" lacks --cw too, yet
// the error is about the plan option. Values such as -61, 61 and 41 lie just past their limits of
// -60, 60 and 40. The byte 195 is 0xC3, the first of a two-byte UTF-8 letter, and the newline and
// escape in the bad option each become one "?".
INSTANTIATE_TEST_SUITE_P(
    Cases, SoundCommandErrorTest,
    testing::Values(
        ErrorCase{{"--no-sequence"},
                  "no MESSAGE: give the text the beacon sends"},
        ErrorCase{{"DL0ABC"},
                  "the minute's sequence needs --cw TEXT, the beacon's "
                  "identification; or give --no-sequence"},
        ErrorCase{{"--cw", "  ", "DL0ABC"},
                  "the minute's sequence needs --cw TEXT, the beacon's "
                  "identification; or give --no-sequence"},
        ErrorCase{{"--no-sequence", "--cw", "X", "DL0ABC"},
                  "--cw is sent only in the minute's sequence; add --sequence"},
        ErrorCase{{"--cw", "DL0ABC #", "DL0ABC"},
                  "--cw: Morse cannot send '#'"},
        ErrorCase{{"--cw", "DL0\xc3\x84", "DL0ABC"},
                  "--cw: Morse cannot send the byte 195"},
        ErrorCase{{"--no-sequence", "--snr", "-15dB", "X"},
                  "--snr '-15dB' is not a number"},
        ErrorCase{{"--no-sequence", "--snr", "nan", "X"},
                  "--snr 'nan' is not a number"},
        ErrorCase{{"--no-sequence", "--snr", "-61", "X"},
                  "--snr '-61' is outside -60 to 60"},
        ErrorCase{{"--no-sequence", "--offset-hz", "", "X"},
                  "--offset-hz '' is not a number"},
        ErrorCase{{"--no-sequence", "--drift", "0x10", "X"},
                  "--drift '0x10' is not a number"},
        ErrorCase{{"--no-sequence", "--dt", "61", "X"},
                  "--dt '61' is outside -60 to 60"},
        ErrorCase{{"--no-sequence", "--snr", "0", "--seed", "-1", "X"},
                  "--seed '-1' is not a whole number from 0 to "
                  "18446744073709551615"},
        ErrorCase{{"--no-sequence", "--seed", "1", "X"},
                  "--seed sets the noise of --snr; add --snr DB"},
        ErrorCase{{"--no-sequence", "--mode", "ft8", "X"},
                  "--mode 'ft8' names no mode; use pi4 or jt4"},
        ErrorCase{{"--mode", "jt4", "--submode", "H", "X"},
                  "--submode 'H' names no JT4 submode; use A to G"},
        ErrorCase{{"--no-sequence", "--submode", "A", "X"},
                  "--submode is JT4's; add --mode jt4"},
        ErrorCase{{"--no-sequence", "--snr"}, "--snr needs a value"},
        ErrorCase{{"--no-sequence", "--ref800=1", "X"},
                  "--ref800 takes no value"},
        ErrorCase{{"--no-sequence", "--output=", "X"},
                  "--output needs a file name"},
        ErrorCase{{"--no-sequence", "--frequency", "1000", "X"},
                  "unknown option '--frequency'"},
        // A control character would break the line or work on the
        // terminal (one fuzzing found).
        ErrorCase{{"--no-sequence", "--snr\n\x1b[2J", "X"},
                  "unknown option '--snr??[2J'"},
        ErrorCase{{"--cw", "DL0ABC\r", "X"},
                  "a control character in the value of --cw"},
        // The trace holds what was sent, and the plan is the trace's.
        ErrorCase{{"--dds-trace", "t.txt", "DL0ABC"},
                  "--dds-trace takes no MESSAGE: the trace holds what was "
                  "sent"},
        ErrorCase{{"--dds-trace", "t.txt", "--cw", "DL0ABC"},
                  "--dds-trace sounds what the trace holds; --cw, --cw-wpm, "
                  "--sequence and --no-sequence are for a MESSAGE"},
        ErrorCase{{"--dds-trace", "t.txt", "--no-sequence"},
                  "--dds-trace sounds what the trace holds; --cw, --cw-wpm, "
                  "--sequence and --no-sequence are for a MESSAGE"},
        ErrorCase{{"--dds-trace="}, "--dds-trace needs a file name"},
        // The CW's speed, for the CW only.
        ErrorCase{{"--no-sequence", "--cw-wpm", "12", "X"},
                  "--cw-wpm is the speed of --cw; add --cw TEXT"},
        ErrorCase{{"--cw", "DL0ABC", "--cw-wpm", "41", "X"},
                  "--cw-wpm '41' is outside 5 to 40"},
        ErrorCase{{"--dds-trace", "t.txt", "--config", "lsb"},
                  "--config 'lsb' names no configuration; use direct or "
                  "reverse"},
        ErrorCase{{"--no-sequence", "--fref", "125", "X"},
                  "--fref is corvane's plan of a DDS trace; add --dds-trace "
                  "TRACE"},
        ErrorCase{{"--ref-multiplier", "X"},
                  "--ref-multiplier is corvane's plan of a DDS trace; add "
                  "--dds-trace TRACE"}));

}  // namespace
}  // namespace beaconbench
