// SPDX-License-Identifier: GPL-3.0-or-later
// Program tests that only Windows has: whole command lines as Windows
// hands them over, and the read-only attribute.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "talvor/tests/program_cases.h"

namespace talvor {
namespace {

Process CommandLine(std::wstring line) {
  Process options = Talvor();
  options.command_line = std::move(line);
  return options;
}

INSTANTIATE_TEST_SUITE_P(
    WindowsInvocations, Pi4TestRunTest,
    testing::Values(
        Pi4TestCase{"QuotedPathAndSpaces",
                    CommandLine(L"\"C:\\Beacon tools\\talvor.exe\"   PI4 TEST"),
                    ""},
        Pi4TestCase{"QuotedNameWithoutSpace",
                    CommandLine(L"\"talvor\"PI4 TEST"), ""},
        Pi4TestCase{"SpacesOnlyTailPrompts",
                    [] {
                      Process options = CommandLine(L"talvor.exe    ");
                      options.input = "PI4 TEST";
                      return options;
                    }(),
                    "Message    PI4 TEST\r\n"}),
    [](const auto& info) { return info.param.name; });

TEST_F(ProgramTest, ReplacesALongerFile) {
  WriteFile(FilePath(), std::string(1000, 'x'));
  RunResult result = Run(Args({"PI4", "TEST"}));
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(ReadFile(FilePath()), kPi4TestFile);
  EXPECT_EQ(ListFolder(folder_.path), OnlyTheFile());
}

// A read-only file is reported in place of the closing notice and on
// standard error, kept whole, and the run exits 1 with no temporary file
// left behind.
TEST_F(ProgramTest, ReadOnlyFileIsLeftUntouchedAndReported) {
  WriteFile(FilePath(), kOldContent);
  ASSERT_TRUE(SetFileAttributesW(FilePath().c_str(), FILE_ATTRIBUTE_READONLY));
  RunResult result = Run(Args({"PI4", "TEST"}));
  const std::string line = kWriteFailed + std::string(std::strerror(EACCES));
  EXPECT_EQ(result.output, ExpectedReport(kPi4TestMessageLines, line));
  EXPECT_EQ(result.errors, line + "\n");
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(ReadFile(FilePath()), kOldContent);
  EXPECT_EQ(ListFolder(folder_.path), OnlyTheFile());
}

// The temporary file is made beside the target, so a target on another
// file system than the current folder is still moved over in one piece,
// and nothing is left in the current folder. Under Wine, Z:\dev\shm is
// a tmpfs, apart from the temporary folder.
TEST_F(ProgramTest, WritesATargetOnAnotherFileSystem) {
  const std::filesystem::path shm = L"Z:\\dev\\shm";
  std::error_code error;
  if (!std::filesystem::is_directory(shm, error)) {
    GTEST_SKIP() << "no second file system (Z:\\dev\\shm) here";
  }
  const std::filesystem::path target =
      shm / ("talvor-test-" + std::to_string(GetCurrentProcessId()));
  std::filesystem::create_directory(target);
  WriteFile(target / "PI4SYMBS.INC", kOldContent);
  RunResult result =
      Run(Args({"--output", (target / "PI4SYMBS.INC").string(), "PI4 TEST"}));
  EXPECT_EQ(result.exit_status, 0) << result.errors;
  EXPECT_EQ(ReadFile(target / "PI4SYMBS.INC"), kPi4TestFile);
  EXPECT_EQ(ListFolder(target), OnlyTheFile());
  EXPECT_TRUE(ListFolder(folder_.path).empty());
  std::filesystem::remove_all(target, error);
}

}  // namespace
}  // namespace talvor
