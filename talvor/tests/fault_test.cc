// SPDX-License-Identifier: GPL-3.0-or-later
// talvor when the system works against it: a folder it may not write, a
// disk that fills up, a kill in the middle of the write, file systems
// without modes. The include file is either replaced whole or left as it
// was, and a failure is never reported as success.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/program_cases.h"

namespace talvor {
namespace {

Process PiTestOptions() { return Args({"PI4", "TEST"}); }

std::string FailedReport(const std::string& reason) {
  return ExpectedReport(kPi4TestMessageLines, kWriteFailed + reason);
}

struct UnwritableCase {
  const char* name;
  bool old_file;  // an earlier file the user may write, in the folder
};

void PrintTo(const UnwritableCase& c, std::ostream* os) { *os << c.name; }

class UnwritableFolderTest : public testing::TestWithParam<UnwritableCase> {};

// Root may write any folder, so as root the run happens as nobody.
TEST_P(UnwritableFolderTest, ReportsItAndLeavesTheFolderAlone) {
  TempFolder top;
  UserFolder user = MakeUserFolder(top.path);
  if (!user.unavailable.empty()) GTEST_SKIP() << user.unavailable;
  const std::filesystem::path file = user.folder / "PI4SYMBS.INC";
  Process options = PiTestOptions();
  options.argv[0] = user.binary;
  if (user.user) options.set_up = set_up::AsUser(*user.user);
  if (GetParam().old_file) {
    WriteFile(file, kOldContent);
    ASSERT_EQ(chown(file.c_str(), user.uid, user.gid), 0);
  }
  ASSERT_EQ(chmod(user.folder.c_str(), 0555), 0);

  RunResult result = RunTalvor(user.folder, options);
  EXPECT_EQ(result.output, FailedReport(std::strerror(EACCES)));
  EXPECT_EQ(result.exit_status, 1);
  if (GetParam().old_file) {
    EXPECT_EQ(ReadFile(file), kOldContent);
    EXPECT_EQ(ListFolder(user.folder),
              std::vector<std::string>{"PI4SYMBS.INC"});
  } else {
    EXPECT_TRUE(ListFolder(user.folder).empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Folders, UnwritableFolderTest,
                         testing::Values(UnwritableCase{"Empty", false},
                                         UnwritableCase{"WithOldFile", true}),
                         [](const auto& info) { return info.param.name; });

// A real full disk: a tmpfs of two pages in a mount namespace of this
// test's own, filled to the last byte before talvor runs.
TEST(FullDiskTest, KeepsTheOldFileAndReportsNoSpace) {
  TempFolder folder;
  if (unshare(CLONE_NEWNS) != 0 ||
      mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount("tmpfs", folder.path.c_str(), "tmpfs", 0, "size=8k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
  }
  const std::filesystem::path file = folder.path / "PI4SYMBS.INC";
  WriteFile(file, kOldContent);
  {
    std::ofstream filler(folder.path / "filler", std::ios::binary);
    const std::string block(512, 'x');
    while (filler.write(block.data(), block.size())) filler.flush();
  }
  RunResult result = RunTalvor(folder.path, PiTestOptions());
  EXPECT_EQ(result.output, FailedReport(std::strerror(ENOSPC)));
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(ReadFile(file), kOldContent);
  EXPECT_EQ(ListFolder(folder.path),
            (std::vector<std::string>{"PI4SYMBS.INC", "filler"}));
  umount2(folder.path.c_str(), MNT_DETACH);
}

// The file size limit makes the kernel kill talvor (SIGXFSZ) in the
// middle of writing the new file. The old file must come through whole;
// the half-written temporary file beside it is all a kill can leave, and
// the next run replaces the include file all the same.
TEST(KilledWhileWritingTest, OldFileStaysWhole) {
  TempFolder folder;
  const std::filesystem::path file = folder.path / "PI4SYMBS.INC";
  WriteFile(file, kOldContent);
  Process options = PiTestOptions();
  options.set_up = set_up::FileSizeLimit(100, false);
  RunResult result = RunTalvor(folder.path, options);
  EXPECT_EQ(result.signal, SIGXFSZ);
  EXPECT_EQ(ReadFile(file), kOldContent);
  std::vector<std::string> names = ListFolder(folder.path);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], "PI4SYMBS.INC");
  EXPECT_TRUE(names[1].starts_with("PI4SYMBS.INC.")) << names[1];

  result = RunTalvor(folder.path, PiTestOptions());
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(ReadFile(file), kPi4TestFile);
}

// SIGTERM at every moment of a run, the write included: talvor ends by
// it, and leaves the old file or the new one, each whole, and never a
// temporary file.
TEST(TerminatedTest, LeavesNoTemporaryFileAndNoHalfFile) {
  for (int after_us = 0; after_us <= 6000; after_us += 100) {
    TempFolder folder;
    const std::filesystem::path file = folder.path / "PI4SYMBS.INC";
    WriteFile(file, kOldContent);
    Process options = PiTestOptions();
    options.signal = SIGTERM;
    options.signal_after = std::chrono::microseconds(after_us);
    RunResult result = RunTalvor(folder.path, options);
    ASSERT_EQ(ListFolder(folder.path), std::vector<std::string>{"PI4SYMBS.INC"})
        << "SIGTERM after " << after_us << " us";
    std::string content = ReadFile(file);
    ASSERT_TRUE(content == kOldContent || content == kPi4TestFile)
        << "SIGTERM after " << after_us << " us: " << content;
    if (result.exit_status == 0) break;  // the run ended before the signal
    ASSERT_EQ(result.signal, SIGTERM);
  }
}

struct FchmodCase {
  std::string name;
  int error;
  bool fails;  // a real error; the others mean "not supported here"
};

void PrintTo(const FchmodCase& c, std::ostream* os) { *os << c.name; }

class FchmodErrorTest : public testing::TestWithParam<FchmodCase> {};

// A file system without modes (FAT, many FUSE mounts) does not fail the
// run; a real error does, and keeps the old file.
TEST_P(FchmodErrorTest, FailsOnlyForARealError) {
  const FchmodCase& c = GetParam();
  TempFolder folder;
  const std::filesystem::path file = folder.path / "PI4SYMBS.INC";
  WriteFile(file, kOldContent);
  Process options = PiTestOptions();
  options.set_up = set_up::FailCalls({SYS_fchmod, SYS_fchmodat}, c.error);
  RunResult result = RunTalvor(folder.path, options);
  if (result.exit_status == 125) GTEST_SKIP() << "no seccomp filter here";
  EXPECT_EQ(result.exit_status, c.fails ? 1 : 0) << result.errors;
  EXPECT_EQ(ReadFile(file), c.fails ? kOldContent : kPi4TestFile);
  EXPECT_EQ(
      result.errors,
      c.fails ? kWriteFailed + std::string(std::strerror(c.error)) + "\n" : "");
  EXPECT_EQ(ListFolder(folder.path), std::vector<std::string>{"PI4SYMBS.INC"});
}

INSTANTIATE_TEST_SUITE_P(
    Errors, FchmodErrorTest,
    testing::Values(FchmodCase{"NotImplemented", ENOSYS, false},
                    FchmodCase{"NotSupported", EOPNOTSUPP, false},
                    FchmodCase{"InputOutputError", EIO, true}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace talvor
