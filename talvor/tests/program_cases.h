// SPDX-License-Identifier: GPL-3.0-or-later
// The program tests that every platform runs alike: their fixtures, case
// types and what they expect. Each platform adds cases of its own to the
// same tables.
#ifndef TALVOR_TESTS_PROGRAM_CASES_H_
#define TALVOR_TESTS_PROGRAM_CASES_H_

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "shared/examples/talvor_pi4_test.h"
#include "talvor/tests/program_files.h"
#include "talvor/tests/run_program.h"

namespace talvor {

// What a beacon folder held before a run that must not touch it.
inline constexpr char kOldContent[] = "    de  0x00 ; an earlier beacon\r\n";

inline Process Args(std::vector<std::string> args) {
  return Talvor(std::move(args));
}

inline Process Typed(std::string input) {
  Process process = Talvor();
  process.input = std::move(input);
  return process;
}

// The input comes once the prompt is shown: talvor waits for it.
inline Process TypedAtThePrompt(std::string input) {
  Process process = Typed(std::move(input));
  process.input_when = [](std::string_view output) {
    return output.ends_with("Message    ");
  };
  return process;
}

class ProgramTest : public testing::Test {
 protected:
  std::filesystem::path FilePath() const {
    return folder_.path / "PI4SYMBS.INC";
  }
  RunResult Run(const Process& options) {
    return RunTalvor(folder_.path, options);
  }
  std::vector<std::string> OnlyTheFile() const { return {"PI4SYMBS.INC"}; }
  TempFolder folder_;
};

struct Pi4TestCase {
  std::string name;
  Process options;
  std::string prompt_line;  // empty when the tail is the message
};

inline void PrintTo(const Pi4TestCase& c, std::ostream* os) { *os << c.name; }

// Every way of giving the message "PI4 TEST" gives the same report and
// the same file, byte for byte, without waiting for a key.
class Pi4TestRunTest : public ProgramTest,
                       public testing::WithParamInterface<Pi4TestCase> {};

struct MessageCase {
  std::string name;
  Process options;
  std::string head;  // what follows the banner
};

inline void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

// The report starts with the banner and `head` and ends with the notice
// and the key prompt; the file holds the message `head` shows.
inline void ExpectMessageRun(const RunResult& result, const std::string& head,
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

class MessageRunTest : public ProgramTest,
                       public testing::WithParamInterface<MessageCase> {};

}  // namespace talvor

#endif  // TALVOR_TESTS_PROGRAM_CASES_H_
