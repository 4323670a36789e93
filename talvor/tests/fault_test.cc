// talvor when the system works against it: a folder it may not write, a
// disk that fills up, a kill in the middle of the write, no standard
// input. The include file is either replaced whole or left as it was, and
// a failure is never reported as success.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/run_program.h"

namespace talvor {
namespace {

constexpr char kOldContent[] = "    de  0x00 ; an earlier beacon\r\n";

RunOptions PiTestOptions() {
  RunOptions options;
  options.args = {"PI4", "TEST"};
  return options;
}

std::string FailedReport(int error) {
  return ExpectedReport(kPi4TestMessageLines,
                        std::string(kWriteFailed) + std::strerror(error));
}

struct UnwritableCase {
  const char* name;
  bool old_file;  // an earlier file the user may write, in the folder
};

void PrintTo(const UnwritableCase& c, std::ostream* os) { *os << c.name; }

class UnwritableFolderTest : public testing::TestWithParam<UnwritableCase> {};

// Root may write any folder, so as root the run happens as the
// unprivileged user, with its own copy of the program.
TEST_P(UnwritableFolderTest, ReportsItAndLeavesTheFolderAlone) {
  TempFolder top;
  const std::string folder = top.path + "/run";
  const std::string file = folder + "/PI4SYMBS.INC";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  RunOptions options = PiTestOptions();
  uid_t owner = geteuid();
  if (owner == 0) {
    passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "no unprivileged user to run as";
    options.user = owner = nobody->pw_uid;
    options.binary = top.path + "/talvor";
    std::filesystem::copy_file(TALVOR_BINARY, options.binary);
    ASSERT_EQ(chmod(top.path.c_str(), 0755), 0);
  }
  if (GetParam().old_file) {
    WriteFile(file, kOldContent);
    ASSERT_EQ(chown(file.c_str(), owner, owner), 0);
  }
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);

  RunResult result = RunTalvor(folder, options);
  EXPECT_EQ(result.output, FailedReport(EACCES));
  EXPECT_EQ(result.exit_status, 1);
  if (GetParam().old_file) {
    EXPECT_EQ(ReadFile(file), kOldContent);
    EXPECT_EQ(ListFolder(folder), std::vector<std::string>{"PI4SYMBS.INC"});
  } else {
    EXPECT_TRUE(ListFolder(folder).empty());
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
  const std::string file = folder.path + "/PI4SYMBS.INC";
  WriteFile(file, kOldContent);
  {
    std::ofstream filler(folder.path + "/filler", std::ios::binary);
    const std::string block(512, 'x');
    while (filler.write(block.data(), block.size())) filler.flush();
  }
  RunResult result = RunTalvor(folder.path, PiTestOptions());
  EXPECT_EQ(result.output, FailedReport(ENOSPC));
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
  const std::string file = folder.path + "/PI4SYMBS.INC";
  WriteFile(file, kOldContent);
  RunOptions options = PiTestOptions();
  options.file_size_limit = 100;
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

// With standard input closed there is no message to read: the default
// message must not go on the air as if it had been typed.
TEST(ClosedInputTest, FailsWithoutWritingTheFile) {
  TempFolder folder;
  const std::string file = folder.path + "/PI4SYMBS.INC";
  WriteFile(file, kOldContent);
  RunOptions options;
  options.input_closed = true;
  RunResult result = RunTalvor(folder.path, options);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_NE(result.output.find(std::string("Could not read the message: ") +
                               std::strerror(EBADF)),
            std::string::npos)
      << result.output;
  EXPECT_EQ(result.output.find("Packed message"), std::string::npos);
  EXPECT_EQ(ReadFile(file), kOldContent);
  EXPECT_EQ(ListFolder(folder.path), std::vector<std::string>{"PI4SYMBS.INC"});
}

}  // namespace
}  // namespace talvor
