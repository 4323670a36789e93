// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared/text/wrap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shared {
namespace {

struct WrapCase {
  const char* name;
  const char* text;
  int width;
  std::vector<std::string> rows;
};

class WrapTest : public testing::TestWithParam<WrapCase> {};

TEST_P(WrapTest, BreaksAtSpacesWithinTheWidth) {
  EXPECT_EQ(WrapAtWords(GetParam().text, GetParam().width), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, WrapTest,
    testing::Values(
        WrapCase{"Fits", "Sent as 'PI4 TEST'", 18, {"Sent as 'PI4 TEST'"}},
        WrapCase{"NoWidth", "a b", 0, {"a b"}},
        // A space exactly at the edge breaks there, and is dropped.
        WrapCase{"AtEdge", "abc def ghi", 7, {"abc def", "ghi"}},
        WrapCase{"BeforeEdge", "abc defgh ij", 7, {"abc", "defgh", "ij"}},
        // A word longer than a row is cut, and goes on in the next.
        WrapCase{"LongWord", "abcdefghij k", 4, {"abcd", "efgh", "ij k"}},
        WrapCase{"LeadingSpace", " abcdef", 4, {" abc", "def"}}),
    [](const testing::TestParamInfo<WrapCase>& info) {
      return std::string(info.param.name);
    });

}  // namespace
}  // namespace shared
