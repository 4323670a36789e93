#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/console.h"

namespace talvor {
namespace {

class AnsiColourTest : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(AnsiColourTest, SwapsRedAndBlue) {
  EXPECT_EQ(AnsiColour(GetParam().first),
            "\x1b[" + std::to_string(GetParam().second) + ";40m");
}

INSTANTIATE_TEST_SUITE_P(Attributes, AnsiColourTest,
                         testing::Values(std::pair{0, 30}, std::pair{1, 34},
                                         std::pair{4, 31}, std::pair{7, 37},
                                         std::pair{13, 95}, std::pair{3, 36},
                                         std::pair{15, 97}, std::pair{12, 91}));

}  // namespace
}  // namespace talvor
