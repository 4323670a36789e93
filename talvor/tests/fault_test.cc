// SPDX-License-Identifier: GPL-3.0-or-later
// talvor when the system works against it: a folder it may not write, a
// disk that fills up, a kill in the middle of the write, file systems
// without modes. The include file is either replaced whole or left as it
// was, and a failure is never reported as success.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "talvor/tests/program_cases.h"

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

// An earlier content of many lines, longer than the new one, each line
// of which assembles: a tail of it left behind would pass for symbols.
std::string LongOldContent() {
  std::string content;
  for (int k = 0; k < 40; ++k) content += "    de  0x00, 0x00, 0x00, 0x00\r\n";
  return content;
}

constexpr char kUnfinishedLine[] =
    "PI4SYMBS.INC had been left unfinished by a run killed while writing it";

struct KillCase {
  std::string name;
  bool hard_linked;  // written in place, not renamed
  std::vector<int> calls;
};

void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

class KilledAtACallTest : public testing::TestWithParam<KillCase> {};

// talvor killed outright (as by SIGKILL) at each step of the write. A
// rename leaves the old file whole and at most its temporary file; in
// place, the file is the old one or begins with a byte no tool takes,
// and the next run says so and writes it whole.
TEST_P(KilledAtACallTest, LeavesTheOldFileOrOneThatIsReported) {
  const KillCase& c = GetParam();
  TempFolder folder;
  const std::filesystem::path file = folder.path / "PI4SYMBS.INC";
  const std::string old_content = LongOldContent();
  WriteFile(file, old_content);
  TempFolder other;
  if (c.hard_linked) {
    std::filesystem::create_hard_link(file, other.path / "copy");
  }
  Process options = PiTestOptions();
  options.set_up = set_up::KillAtCall(c.calls);
  RunResult result = RunTalvor(folder.path, options);
  if (result.exit_status == 125) GTEST_SKIP() << "no seccomp filter here";
  ASSERT_EQ(result.signal, SIGSYS) << result.errors;
  const std::string left = ReadFile(file);
  std::vector<std::string> names = ListFolder(folder.path);
  if (c.hard_linked) {
    EXPECT_TRUE(left == old_content || left == kPi4TestFile ||
                left.starts_with('\x01'))
        << left;
    EXPECT_EQ(ReadFile(other.path / "copy"), left);
    EXPECT_EQ(names, std::vector<std::string>{"PI4SYMBS.INC"});
  } else {
    EXPECT_EQ(left, old_content);
    ASSERT_LE(names.size(), 2u);
    if (names.size() == 2) {
      EXPECT_TRUE(names[0].starts_with(".talvor-")) << names[0];
    }
  }

  result = RunTalvor(folder.path, PiTestOptions());
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(ReadFile(file), kPi4TestFile);
  EXPECT_EQ(result.errors, left.starts_with('\x01')
                               ? std::string(kUnfinishedLine) + "\n"
                               : "");
}

INSTANTIATE_TEST_SUITE_P(
    Calls, KilledAtACallTest,
    testing::Values(KillCase{"BeforeTheTemporaryIsOnDisk", false, {SYS_fsync}},
                    KillCase{"BeforeTheRename",
                             false,
                             {SYS_rename, SYS_renameat, SYS_renameat2}},
                    KillCase{"InPlaceBeforeTheFirstByte", true, {SYS_pwrite64}},
                    KillCase{"InPlaceAfterTheMark", true, {SYS_fdatasync}},
                    KillCase{"InPlaceBeforeTheCut", true, {SYS_ftruncate}},
                    KillCase{"InPlaceBeforeTheLastSync", true, {SYS_fsync}}),
    [](const auto& info) { return info.param.name; });

// Two runs writing one file of two names at once, round after round, one
// content longer than the other: each round leaves one whole content,
// never a mix of both.
TEST(ConcurrentRunsTest, NeverMixTheirBytes) {
  TempFolder folder, other;
  const std::filesystem::path file = folder.path / "PI4SYMBS.INC";
  const Process json =
      Args({"--output", "PI4SYMBS.INC", "--format", "json", "GB3VHF"});
  ASSERT_EQ(RunTalvor(other.path, json).exit_status, 0);
  const std::string gb3vhf = ReadFile(other.path / "PI4SYMBS.INC");
  WriteFile(file, LongOldContent());
  std::filesystem::create_hard_link(file, other.path / "copy");
  for (int round = 0; round < 150; ++round) {
    RunResult first, second;
    std::thread run([&] { first = RunTalvor(folder.path, PiTestOptions()); });
    second = RunTalvor(folder.path, json);
    run.join();
    ASSERT_EQ(first.exit_status, 0) << first.errors;
    ASSERT_EQ(second.exit_status, 0) << second.errors;
    const std::string content = ReadFile(file);
    ASSERT_TRUE(content == kPi4TestFile || content == gb3vhf)
        << "round " << round << ": " << content;
  }
}

// A FIFO put in place of a file of two names while talvor looks at it:
// talvor must never wait for a reader that does not come, and writes
// either the file or nothing.
TEST(SwappedFileTest, AFifoInItsPlaceNeverStallsTheRun) {
  TempFolder folder, other;
  const std::filesystem::path file = folder.path / "PI4SYMBS.INC";
  const std::filesystem::path original = other.path / "original";
  WriteFile(original, kOldContent);
  std::filesystem::create_hard_link(original, other.path / "second");
  std::atomic<bool> done{false};
  std::thread swapper([&] {
    const std::string link = (folder.path / "l").string();
    const std::string fifo = (folder.path / "f").string();
    while (!done) {
      ::link(original.c_str(), link.c_str());
      rename(link.c_str(), file.c_str());
      mkfifo(fifo.c_str(), 0644);
      rename(fifo.c_str(), file.c_str());
    }
  });
  int written = 0, refused = 0;
  for (int run = 0; run < 200; ++run) {
    Process options = PiTestOptions();
    options.deadline = std::chrono::seconds(10);  // a hang guard only
    RunResult result = RunTalvor(folder.path, options);
    if (result.timed_out) {
      ADD_FAILURE() << "run " << run << " waited for a reader";
      break;
    }
    (result.exit_status == 0 ? written : refused)++;
    if (result.exit_status != 0) {
      EXPECT_EQ(result.exit_status, 1) << result.errors;
    }
  }
  done = true;
  swapper.join();
  EXPECT_EQ(written + refused, 200);
}

// Every signal sent from outside at every moment of a run, the write
// included: talvor ends by it, and leaves the old file or the new one,
// each whole, and never a temporary file.
class SignalledTest : public testing::TestWithParam<int> {};

TEST_P(SignalledTest, LeavesNoTemporaryFileAndNoHalfFile) {
  for (int after_us = 0; after_us <= 6000; after_us += 100) {
    TempFolder folder;
    const std::filesystem::path file = folder.path / "PI4SYMBS.INC";
    WriteFile(file, kOldContent);
    Process options = PiTestOptions();
    options.signal = GetParam();
    options.signal_after = std::chrono::microseconds(after_us);
    RunResult result = RunTalvor(folder.path, options);
    ASSERT_EQ(ListFolder(folder.path), std::vector<std::string>{"PI4SYMBS.INC"})
        << strsignal(GetParam()) << " after " << after_us << " us";
    std::string content = ReadFile(file);
    ASSERT_TRUE(content == kOldContent || content == kPi4TestFile)
        << strsignal(GetParam()) << " after " << after_us << " us: " << content;
    if (result.exit_status == 0) break;  // the run ended before the signal
    ASSERT_EQ(result.signal, GetParam());
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalledTest,
                         testing::Values(SIGTERM, SIGHUP, SIGPIPE, SIGUSR1,
                                         SIGALRM),
                         [](const auto& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

// A file size limit with its signal left alone is found before the
// write, so the run says so instead of being killed half way.
TEST(FileSizeLimitTest, IsReportedAndKeepsTheOldFile) {
  TempFolder folder;
  const std::filesystem::path file = folder.path / "PI4SYMBS.INC";
  WriteFile(file, kOldContent);
  Process options = PiTestOptions();
  options.set_up = set_up::FileSizeLimit(100, false);
  RunResult result = RunTalvor(folder.path, options);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.errors,
            kWriteFailed + std::string(std::strerror(EFBIG)) + "\n");
  EXPECT_EQ(ReadFile(file), kOldContent);
  EXPECT_EQ(ListFolder(folder.path), std::vector<std::string>{"PI4SYMBS.INC"});
}

// A name as long as a file name may be (255 bytes) still has room beside
// it for the temporary file's.
TEST(LongNameTest, AFileNameOfTheLongestLengthIsWritten) {
  TempFolder folder;
  for (size_t length : {250, 255}) {
    const std::string name = std::string(length - 4, 'b') + ".inc";
    WriteFile(folder.path / name, kOldContent);
    RunResult result =
        RunTalvor(folder.path, Args({"--output", name, "PI4 TEST"}));
    EXPECT_EQ(result.exit_status, 0) << length << ": " << result.errors;
    EXPECT_EQ(ReadFile(folder.path / name), kPi4TestFile) << length;
    std::filesystem::remove(folder.path / name);
  }
}

// Why a file cannot be written is named as it is: a read-only file
// system and an immutable file are no missing permission.
TEST(ReasonTest, ReadOnlyFileSystemSaysSo) {
  TempFolder folder;
  if (unshare(CLONE_NEWNS) != 0 ||
      mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount("tmpfs", folder.path.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  }
  const std::filesystem::path file = folder.path / "PI4SYMBS.INC";
  WriteFile(file, kOldContent);
  ASSERT_EQ(mount(nullptr, folder.path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY,
                  nullptr),
            0);
  RunResult result = RunTalvor(folder.path, PiTestOptions());
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.errors,
            kWriteFailed + std::string(std::strerror(EROFS)) + "\n");
  EXPECT_EQ(ReadFile(file), kOldContent);
  umount2(folder.path.c_str(), MNT_DETACH);
}

TEST(ReasonTest, ImmutableFileSaysSo) {
  TempFolder folder;
  const std::filesystem::path file = folder.path / "PI4SYMBS.INC";
  WriteFile(file, kOldContent);
  int fd = open(file.c_str(), O_RDONLY);
  int flags = 0;
  if (ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0 ||
      (flags |= FS_IMMUTABLE_FL, ioctl(fd, FS_IOC_SETFLAGS, &flags)) != 0) {
    close(fd);
    GTEST_SKIP() << "cannot make a file immutable here: "
                 << std::strerror(errno);
  }
  RunResult result = RunTalvor(folder.path, PiTestOptions());
  flags &= ~FS_IMMUTABLE_FL;
  ioctl(fd, FS_IOC_SETFLAGS, &flags);
  close(fd);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.errors,
            kWriteFailed + std::string(std::strerror(EPERM)) + "\n");
  EXPECT_EQ(ReadFile(file), kOldContent);
  EXPECT_EQ(ListFolder(folder.path), std::vector<std::string>{"PI4SYMBS.INC"});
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
