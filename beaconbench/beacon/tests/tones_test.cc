// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/beacon/tones.h"

#include <gtest/gtest.h>

namespace beaconbench {
namespace {

// Checks the planned audio tones against frequencies worked out from one shared centre, about
// 1270.46 Hz. The parameterised test covers the JT4 spacing and the default reference and keying
// tones for three submodes. The others pass option texts and the Ref800 choice through the same
// planner and look at its tones, its warning or its error.
constexpr double Centre = 11025.0 / 1024 * 118;

struct SubmodeCase {
  char submode;
  double spacing_hz;  // 4.375 Hz times the submode's tone-spacing units
};

class Jt4TonesTest : public testing::TestWithParam<SubmodeCase> {};

TEST_P(Jt4TonesTest, SpacesTheFourTonesAroundCorvanesCentre) {
  const SubmodeCase& c = GetParam();
  const BeaconTones tones =
      PlanBeaconTones({.mode = Mode::kJt4, .submode = c.submode});
  ASSERT_EQ(tones.error, "");
  for (int k = 0; k < 4; ++k) {
    // The factors are -1.5, -0.5, 0.5 and 1.5, so no tone sits on the centre itself; for JT4A the
    // lowest is 6.5625 Hz below it.
    EXPECT_DOUBLE_EQ(tones.hz[k], Centre + (k - 1.5) * c.spacing_hz);
  }
  EXPECT_EQ(tones.hz[ReferenceTone], 1270);
  EXPECT_EQ(tones.hz[KeyUpTone], 400);
  EXPECT_EQ(tones.hz[KeyDownTone], 800);
}

INSTANTIATE_TEST_SUITE_P(Submodes, Jt4TonesTest,
                         testing::Values(SubmodeCase{'A', 4.375},
                                         SubmodeCase{'D', 39.375},
                                         SubmodeCase{'G', 315}));

TEST(BeaconTonesTest, TakesTheFieldsAndCorvanesRef800) {
  const BeaconTones pi4 = PlanBeaconTones(
      {.ref_tone = "1000.5", .up_tone = " 350", .down_tone = "1e3"});
  ASSERT_EQ(pi4.error, "");
  // PI4 does not lie evenly around the centre: with 234.375 Hz between tones, tone 0 is half a
  // spacing below and tone 3 two and a half above.
  EXPECT_EQ(pi4.hz[0], Centre - 117.1875);
  EXPECT_EQ(pi4.hz[3], Centre + 585.9375);
  EXPECT_EQ(pi4.hz[ReferenceTone], 1000.5);
  EXPECT_EQ(pi4.hz[KeyUpTone], 350);
  EXPECT_EQ(pi4.hz[KeyDownTone], 1000);

  // Ticked, JT4G's tone 0 is at 800 Hz and the reference tone with it.
  const BeaconTones g =
      PlanBeaconTones({.mode = Mode::kJt4, .submode = 'G', .ref800 = true});
  // Unticked, tone 0 would be at about 797.96 Hz, 472.5 below the centre.
  EXPECT_EQ(g.hz[0], 800);
  EXPECT_EQ(g.hz[ReferenceTone], 800);
  EXPECT_EQ(g.warning, "");
  const BeaconTones a =
      PlanBeaconTones({.mode = Mode::kJt4, .submode = 'A', .ref800 = true});
  EXPECT_EQ(a.warning, corvane::kTone0Note);
}

TEST(BeaconTonesTest, RefusesWhatIsNoNumberNamingTheOption) {
  EXPECT_EQ(PlanBeaconTones({.up_tone = "400Hz"}).error,
            "--up-tone '400Hz' is not a number");
  EXPECT_EQ(PlanBeaconTones({.down_tone = "x"}).error,
            "--down-tone 'x' is not a number");
  // The text has the form of a number but exceeds what a double holds, hence the different
  // message.
  EXPECT_EQ(PlanBeaconTones({.ref_tone = "1e999"}).error,
            "--ref-tone '1e999' is too large");
}

}  // namespace
}  // namespace beaconbench
