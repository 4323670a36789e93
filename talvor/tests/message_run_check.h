// What the program tests of every platform check of a run whose report
// begins with the given lines after the banner.
#ifndef TALVOR_TESTS_MESSAGE_RUN_CHECK_H_
#define TALVOR_TESTS_MESSAGE_RUN_CHECK_H_

#include <gtest/gtest.h>

#include <string>

#include "tests/pi4_test_example.h"

namespace talvor {

// The report starts with the banner and `head` and ends with the notice
// and the key prompt; the file holds the message `head` shows.
template <typename Result>
void ExpectMessageRun(const Result& result, const std::string& head,
                      const std::string& file) {
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.output.substr(0, sizeof kBanner - 1 + head.size()),
            kBanner + head);
  EXPECT_TRUE(result.output.ends_with(std::string(kNotice) +
                                      "\r\nAny key to finish...\r\n"));
  EXPECT_EQ(result.exit_status, 0);
  const std::string decoded = head.substr(head.find('\'') + 1, 8);
  EXPECT_EQ(file.size(), 357u);
  EXPECT_NE(file.find("    ;  Message data '" + decoded + "'\r\n"),
            std::string::npos);
}

}  // namespace talvor

#endif  // TALVOR_TESTS_MESSAGE_RUN_CHECK_H_
