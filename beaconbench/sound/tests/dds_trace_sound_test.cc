// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/sound/dds_trace_sound.h"

#include <gtest/gtest.h>

#include "corvane/core/calculate.h"
#include "corvane/core/form.h"

namespace beaconbench {
namespace {

struct PlanCase {
  const char* what;
  DdsChoice choice;
};

class DdsPlanTest : public testing::TestWithParam<PlanCase> {};

// corvane's own words, heard through the plan, are corvane's tones to
// within the resolution it lists for them.
TEST_P(DdsPlanTest, HearsCorvanesWordsAsItsTones) {
  const DdsChoice& choice = GetParam().choice;
  const DdsPlan plan = PlanDds(choice);
  ASSERT_EQ(plan.error, "");
  corvane::Form form = corvane::InitialForm();
  ASSERT_EQ(FillToneFields(choice.tones, form), "");
  form.Fout = choice.fout_mhz;
  form.Mult = choice.mult;
  form.Fref = choice.fref_mhz;
  form.Config.list_index = choice.config == corvane::DdsConfig::kDirect ? 0 : 1;
  const corvane::RunOutcome outcome = corvane::Calculate(form);
  ASSERT_EQ(outcome.failed_step, corvane::RunStep::kNone);
  const BeaconTones tones = PlanBeaconTones(choice.tones);
  for (int k = 0; k < 7; ++k) {
    EXPECT_NEAR(AudioFrequency(plan, outcome.tones[k].word), tones.hz[k],
                outcome.resolution)
        << "tone " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Plans, DdsPlanTest,
    testing::Values(
        // An AD9850 on 125 MHz straight on 28 MHz.
        PlanCase{"ad9850", {.fout_mhz = "28.3225", .mult = "1",
                            .fref_mhz = "125"}},
        // An AD9851 on 180 MHz, its output multiplied to 432 MHz, JT4G
        // with the 800 Hz reference.
        PlanCase{"ad9851_jt4g",
                 {.tones = {.mode = Mode::kJt4, .submode = 'G',
                            .ref800 = true},
                  .fout_mhz = "432.4",
                  .mult = "12",
                  .fref_mhz = "180"}},
        // 10 GHz from a DDS in a loop locked to a 10 MHz reference.
        PlanCase{"reverse", {.fout_mhz = "10368.9", .mult = "96",
                             .fref_mhz = "10",
                             .config = corvane::DdsConfig::kReverse}}),
    [](const testing::TestParamInfo<PlanCase>& info) {
      return std::string(info.param.what);
    });

TEST(DdsPlanTest, SaysWhyCorvaneCouldNotPlan) {
  EXPECT_EQ(PlanDds({.mult = "x"}).error, "--mult 'x' is not a number");
  EXPECT_EQ(PlanDds({.tones = {.ref_tone = "1e400"}}).error,
            "--ref-tone '1e400' is too large");
  EXPECT_NE(PlanDds({.mult = "0"}).error.find("corvane's plan failed: "),
            std::string::npos);
}

TEST(TrackDdsTrace, EachLoadSoundsToTheNextSilentWhileOffOrOutOfBand) {
  const DdsChoice choice{.fout_mhz = "28.3225", .mult = "1", .fref_mhz = "125"};
  const DdsPlan plan = PlanDds(choice);
  ASSERT_EQ(plan.error, "");
  // Words a hertz of audio apart are 34.36 word units apart.
  const auto word_for = [&plan](double audio_hz) {
    return static_cast<std::uint32_t>(
        (audio_hz + plan.ssb_carrier_hz) / plan.fref_hz * 4294967296.0 + 0.5);
  };
  const std::uint32_t w1000 = word_for(1000), w1500 = word_for(1500);
  const dds_load loads[] = {
      {-0.5, 0, DDS_POWER_DOWN},       // off before the first pulse
      {-0.25, w1000, 0},               // across the sound's start
      {1.0, w1500, 0},
      {2.0, w1500, DDS_POWER_DOWN},    // off for a second
      {3.0, word_for(7000), 0},        // beyond 6000 Hz
      {3.5, word_for(-10), 0},         // below the tuning point
      {4.0, w1000, 0},
  };
  const TraceTrack traced = TrackDdsTrace(loads, plan, 0, 5);
  EXPECT_EQ(traced.outside_band, 2);
  ASSERT_EQ(traced.track.size(), 3u);
  const double hz_step = plan.fref_hz / 4294967296.0;
  const ToneStep expected[] = {{0, 1, 1000}, {1, 1, 1500}, {4, 1, 1000}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_DOUBLE_EQ(traced.track[k].start_s, expected[k].start_s);
    EXPECT_DOUBLE_EQ(traced.track[k].seconds, expected[k].seconds);
    EXPECT_NEAR(traced.track[k].hz, expected[k].hz, hz_step);
  }

  // Later by --dt: the last step is cut at the sound's end.
  const TraceTrack later = TrackDdsTrace(loads, plan, 0.5, 5);
  ASSERT_EQ(later.track.size(), 3u);
  EXPECT_DOUBLE_EQ(later.track[0].start_s, 0.25);
  EXPECT_DOUBLE_EQ(later.track[2].start_s, 4.5);
  EXPECT_DOUBLE_EQ(later.track[2].seconds, 0.5);
}

// The AD9851's 6x reference multiplier (control bit 0) as the plan needs
// it sounds the plan's tone; set where the plan has the reference direct,
// the DDS runs on six times it; clear where the plan multiplies, on a
// sixth. Each such load of a powered DDS is counted.
TEST(TrackDdsTrace, HearsTheReferenceMultiplierBitAsTheDdsWould) {
  for (const bool needed : {false, true}) {
    SCOPED_TRACE(needed ? "plan with the multiplier" : "plan without");
    const DdsPlan plan = PlanDds({.fout_mhz = "28.3225",
                                  .mult = "1",
                                  .fref_mhz = needed ? "180" : "30",
                                  .ref_multiplier = needed});
    ASSERT_EQ(plan.error, "");
    const std::uint8_t right = needed ? DDS_REF_MULTIPLIER : 0;
    const std::uint8_t wrong = needed ? 0 : DDS_REF_MULTIPLIER;
    const std::uint32_t word = static_cast<std::uint32_t>(
        (1000 + plan.ssb_carrier_hz) / plan.fref_hz * 4294967296.0 + 0.5);
    const double sent_hz = 1000 + plan.ssb_carrier_hz;
    const double hz_step = plan.fref_hz / 4294967296.0;
    EXPECT_NEAR(LoadAudioFrequency(plan, {0, word, right}), 1000, hz_step);
    EXPECT_NEAR(LoadAudioFrequency(plan, {0, word, wrong}),
                (needed ? sent_hz / 6 : sent_hz * 6) - plan.ssb_carrier_hz,
                6 * hz_step);

    const dds_load loads[] = {
        {0, word, right},
        {1, word, wrong},
        {2, 0, static_cast<std::uint8_t>(wrong | DDS_POWER_DOWN)},
        {3, word, right},
    };
    const TraceTrack traced = TrackDdsTrace(loads, plan, 0, 4);
    EXPECT_EQ(traced.multiplier_wrong, 1);
    EXPECT_EQ(traced.outside_band, 1);  // 28 MHz off: no tone to hear
    ASSERT_EQ(traced.track.size(), 2u);
    EXPECT_DOUBLE_EQ(traced.track[0].start_s, 0);
    EXPECT_DOUBLE_EQ(traced.track[1].start_s, 3);
    EXPECT_NEAR(traced.track[1].hz, 1000, hz_step);
  }
}

TEST(ReadDdsTrace, TakesLoadsAndCommentsAndNamesTheFirstBadLine) {
  const DdsTrace good = ReadDdsTrace(
      "# AVR beacon\n-0.1 00000000 04\n\n0.0000625 3F5C28F6 00\r\n"
      "0.0000625 3F5C28F7 00");
  ASSERT_EQ(good.error, "");
  ASSERT_EQ(good.loads.size(), 3u);
  EXPECT_EQ(good.loads[2].word, 0x3F5C28F7u);

  EXPECT_EQ(ReadDdsTrace("1 00000000 00\n2 0000000 00\n").error,
            "line 2: not SECONDS WORD CONTROL (8 and 2 hexadecimal digits)");
  EXPECT_EQ(ReadDdsTrace("1 00000000 00\n0.5 00000000 00\n").error,
            "line 2: a load earlier than the one before");
  using namespace std::string_literals;
  EXPECT_NE(ReadDdsTrace("1 00000000 00\0 junk\n"s).error, "");
}

}  // namespace
}  // namespace beaconbench
