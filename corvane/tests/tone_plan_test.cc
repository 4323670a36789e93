// SPDX-License-Identifier: GPL-3.0-or-later
#include "corvane/core/tone_plan.h"

#include <gtest/gtest.h>

#include "corvane/core/form.h"

namespace corvane {
namespace {

struct SubmodeCase {
  int list_index;
  SubmodeData submode_data;
  double tones[4];
};

class DataTonesTest : public testing::TestWithParam<SubmodeCase> {};

// The data tones lie evenly about a centre, 1270.458984375 Hz when submode data is not 0, spaced
// 4.375 Hz times that number. For 2 the spacing is 8.75 Hz, so the first tone is 1270.458984375 -
// 1.5 * 8.75 = 1257.333984375 Hz. Submode data 0 has its own spacing, 234.375 Hz, and centre,
// 1504.833984375 Hz.
TEST_P(DataTonesTest, CentreOnTheFixedCentreFrequency) {
  const SubmodeCase& c = GetParam();
  Form form = InitialForm();
  form.JTMode.list_index = c.list_index;
  const BuiltTonePlan built = BuildTonePlan(form);
  ASSERT_EQ(built.fault, Fault::kNone);
  EXPECT_EQ(built.submode_data, c.submode_data);
  // Every value is exact in binary, so equality is the right test.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(built.tone_plan[k], c.tones[k]) << k;
  // After the data tones the plan holds the reference, up, down and auxiliary tones, here at the
  // form's initial values.
  EXPECT_EQ(built.tone_plan[4], 1270);
  EXPECT_EQ(built.tone_plan[5], 400);
  EXPECT_EQ(built.tone_plan[6], 800);
  EXPECT_EQ(built.tone_plan[7], 1000);
  EXPECT_TRUE(built.note.empty());
  EXPECT_EQ(form.RefTone, "1270");
}

INSTANTIATE_TEST_SUITE_P(
    Submodes, DataTonesTest,
    testing::Values(SubmodeCase{0,
                                1,
                                {1263.896484375, 1268.271484375, 1272.646484375,
                                 1277.021484375}},
                    SubmodeCase{1,
                                2,
                                {1257.333984375, 1266.083984375, 1274.833984375,
                                 1283.583984375}},
                    SubmodeCase{2,
                                4,
                                {1244.208984375, 1261.708984375, 1279.208984375,
                                 1296.708984375}},
                    SubmodeCase{3,
                                9,
                                {1211.396484375, 1250.771484375, 1290.146484375,
                                 1329.521484375}},
                    SubmodeCase{4,
                                18,
                                {1152.333984375, 1231.083984375, 1309.833984375,
                                 1388.583984375}},
                    SubmodeCase{5,
                                36,
                                {1034.208984375, 1191.708984375, 1349.208984375,
                                 1506.708984375}},
                    SubmodeCase{6,
                                72,
                                {797.958984375, 1112.958984375, 1427.958984375,
                                 1742.958984375}},
                    SubmodeCase{7,
                                0,
                                {1153.271484375, 1387.646484375, 1622.021484375,
                                 1856.396484375}}));

struct Ref800Case {
  int list_index;
  bool warns;
  double tones[4];
};

class Ref800Test : public testing::TestWithParam<Ref800Case> {};

// BuildTonePlan writes to the form it is given: with Ref800 set it puts 800 in RefTone and plans
// with that. The note comes back in the result, while the form's own warning stays hidden.
TEST_P(Ref800Test, SetsTheReferenceToneAndWarnsUnlessG) {
  const Ref800Case& c = GetParam();
  Form form = InitialForm();
  form.JTMode.list_index = c.list_index;
  form.Ref800 = 1;
  const BuiltTonePlan built = BuildTonePlan(form);
  ASSERT_EQ(built.fault, Fault::kNone);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(built.tone_plan[k], c.tones[k]) << k;
  EXPECT_EQ(form.RefTone, "800");
  EXPECT_EQ(built.tone_plan[4], 800);
  EXPECT_EQ(built.note, c.warns ? kTone0Note : "");
  EXPECT_FALSE(form.Warning.visible);
}

// Ref800 moves the centre to 1272.5 Hz, which is 800 + 1.5 * 315 and so puts the first tone of
// list entry 6 exactly on 800 Hz. Entries 3 and 7 move up by the same 2.041015625 Hz, miss 800 Hz
// and get the note.
INSTANTIATE_TEST_SUITE_P(
    Submodes, Ref800Test,
    testing::Values(
        Ref800Case{6, false, {800, 1115, 1430, 1745}},
        Ref800Case{3, true, {1213.4375, 1252.8125, 1292.1875, 1331.5625}},
        Ref800Case{7, true, {1155.3125, 1389.6875, 1624.0625, 1858.4375}}));

// Reading stops at the first character that cannot belong to the number: "400Hz" gives 400 and
// "abc" gives 0. A leading blank is skipped and a negative tone is accepted.
TEST(BuildTonePlanTest, ReadsToneFieldsLeniently) {
  Form form = InitialForm();
  form.UpTone = "abc";
  form.DownTone = "400Hz";
  form.SpTone = " -12.5";
  const BuiltTonePlan built = BuildTonePlan(form);
  ASSERT_EQ(built.fault, Fault::kNone);
  EXPECT_EQ(built.tone_plan[5], 0);
  EXPECT_EQ(built.tone_plan[6], 400);
  EXPECT_EQ(built.tone_plan[7], -12.5);
}

TEST(BuildTonePlanTest, FailsWithoutSubmodeBeforeTouchingTheForm) {
  // The submodes above use positions 0 to 7, so these lie just outside, and the text names no
  // submode either.
  for (int index : {-1, 8}) {
    Form form = InitialForm();
    form.JTMode.list_index = index;
    form.JTMode.text = "Q";
    form.Ref800 = 1;
    EXPECT_TRUE(BuildTonePlan(form).no_submode) << index;
    // RefTone keeps 1270 though Ref800 is set, so the submode is checked before the form is
    // changed.
    EXPECT_EQ(form.RefTone, "1270");
  }
}

// The plan from plain numbers, without a form: what beaconbench plans
// its sound with.
TEST(BuildTonePlanTest, PlansFromNumbersAlone) {
  // submode_data is not set here, and its default gives the tones of submode data 0. The reference
  // of 1500 Hz goes into the plan but does not shift the data tones.
  ToneInputs pi4;
  pi4.ref_tone_hz = 1500;
  pi4.aux_tone_hz = 1111;
  const PlannedTones planned = BuildTonePlan(pi4);
  const TonePlan expected = {1153.271484375,
                             1387.646484375,
                             1622.021484375,
                             1856.396484375,
                             1500,
                             400,
                             800,
                             1111};
  EXPECT_EQ(planned.tone_plan, expected);
  EXPECT_EQ(planned.note, "");

  // Ref800 puts submode G's tone 0 on 800 Hz and the reference there,
  // whatever the reference field says; another submode gets the note.
  ToneInputs g = pi4;
  g.submode_data = 72;
  g.ref800 = true;
  const TonePlan expected_g = {800, 1115, 1430, 1745, 800, 400, 800, 1111};
  EXPECT_EQ(BuildTonePlan(g).tone_plan, expected_g);
  EXPECT_EQ(BuildTonePlan(g).note, "");
  ToneInputs d = g;
  d.submode_data = 9;
  EXPECT_EQ(BuildTonePlan(d).tone_plan[0], 1272.5 - 1.5 * 9 * 4.375);
  EXPECT_EQ(BuildTonePlan(d).note, kTone0Note);
}

// 1e400 is beyond a double's range of about 1.8e308. The reference is written and the note set
// before SpTone stops the plan, so both remain when the fault is returned.
TEST(BuildTonePlanTest, OverflowingToneFieldKeepsEarlierChanges) {
  Form form = InitialForm();
  form.Ref800 = 1;
  form.SpTone = "1e400";
  const BuiltTonePlan built = BuildTonePlan(form);
  EXPECT_EQ(built.fault, Fault::kOverflow);
  EXPECT_EQ(form.RefTone, "800");
  EXPECT_EQ(built.note, kTone0Note);
}

}  // namespace
}  // namespace corvane
