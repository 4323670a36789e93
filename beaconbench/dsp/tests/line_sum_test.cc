// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/dsp/line_sum.h"

#include <gtest/gtest.h>

#include <cmath>

namespace beaconbench {
namespace {

PowerMap EmptyMap(int frames, int bins) {
  PowerMap map;
  map.frames = frames;
  map.bins = bins;
  map.power.assign(static_cast<std::size_t>(frames) * bins, 0.0f);
  return map;
}

// A line of power moving a third of a bin a frame through column 20 at
// frame 25 sums whole into column 20 at its own rate, and hardly at
// another.
TEST(LineSumsTest, GathersADriftingToneAtItsRate) {
  PowerMap map = EmptyMap(50, 100);
  for (int f = 0; f < map.frames; ++f) {
    const int b = 20 + static_cast<int>(std::lround((f - 25) / 3.0));
    map.power[static_cast<std::size_t>(f) * map.bins + b] = 1;
  }
  EXPECT_FLOAT_EQ(LineSums(map, 1 / 3.0, 25)[20], 50);
  EXPECT_LT(LineSums(map, 0.0, 25)[20], 5);
  EXPECT_LT(LineSums(map, 0.45, 25)[20], 15);
  // About another centre, the same line lies in another column there.
  EXPECT_FLOAT_EQ(LineSums(map, 1 / 3.0, 28)[21], 50);
}

// Where a line leaves the map, it sums only the frames it lies in.
TEST(LineSumsTest, CountsOnlyTheCellsInTheMap) {
  PowerMap map = EmptyMap(50, 100);
  map.power.assign(map.power.size(), 1.0f);
  const std::vector<float> sums = LineSums(map, 1.0, 25);
  EXPECT_FLOAT_EQ(sums[50], 50);
  EXPECT_FLOAT_EQ(sums[90], 35);  // out past column 99 from frame 35
  EXPECT_FLOAT_EQ(sums[5], 30);   // in from column 0 at frame 20
}

}  // namespace
}  // namespace beaconbench
