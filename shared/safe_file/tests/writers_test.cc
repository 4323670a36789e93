// SPDX-License-Identifier: GPL-3.0-or-later
// Every program's file writes go through the one safe writer, so every
// writer keeps a user's file alike: each case of the table is run for
// talvor, corvane --print --output, beaconbench sound -o and beaconbench
// check --plot, and the file is checked byte for byte afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "shared/testing/files.h"
#include "shared/testing/run_process.h"

namespace safe_file {
namespace {

namespace fs = std::filesystem;
using test_support::Attribute;
using test_support::ReadFile;
using test_support::Stat;
using test_support::WriteFile;

constexpr char kOld[] = "old content a user wants kept\n";

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A folder of the test's own, removed afterwards.
struct Folder {
  Folder() {
    path = fs::path(testing::TempDir()) /
           ("safe_file_" + std::to_string(getpid()) + "_" +
            std::to_string(counter++));
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~Folder() { fs::remove_all(path); }
  fs::path path;
  static inline int counter = 0;
};

// A clean PI4 minute for check to read, made once.
const fs::path& Recording() {
  static Folder folder;
  static const fs::path path = [] {
    const fs::path wav = folder.path / "rec.wav";
    test_support::Process make;
    make.argv = {BEACONBENCH_BINARY, "sound", "--no-sequence", "-o",
                 wav.string(), "DL0ABC"};
    test_support::RunProcess(make);
    return wav;
  }();
  return path;
}

struct Writer {
  std::string name;
  // The words of a run that writes `target`.
  std::function<std::vector<std::string>(const std::string& target)> words;
};

void PrintTo(const Writer& w, std::ostream* os) { *os << w.name; }

const Writer kWriters[] = {
    {"talvor",
     [](const std::string& target) -> std::vector<std::string> {
       return {TALVOR_BINARY, "--output", target, "PI4", "TEST"};
     }},
    {"corvane",
     [](const std::string& target) -> std::vector<std::string> {
       return {CORVANE_BINARY, "--print", "--fref", "300", "--output", target};
     }},
    {"sound",
     [](const std::string& target) -> std::vector<std::string> {
       return {BEACONBENCH_BINARY, "sound", "--no-sequence", "-o", target,
               "DL0ABC"};
     }},
    {"plot",
     [](const std::string& target) -> std::vector<std::string> {
       return {BEACONBENCH_BINARY, "check", "--plot", target,
               Recording().string()};
     }},
};

// What `writer` writes to a new file: what every case that replaces a
// file must find in it.
const std::string& NewContent(const Writer& writer) {
  static std::map<std::string, std::string> made;
  auto [at, fresh] = made.try_emplace(writer.name);
  if (fresh) {
    Folder folder;
    test_support::Process run;
    run.argv = writer.words((folder.path / "new").string());
    run.folder = folder.path;
    test_support::RunProcess(run);
    at->second = ReadFile(folder.path / "new");
  }
  return at->second;
}

struct Scene {
  fs::path folder;    // where the program runs
  fs::path other;     // a second folder, for link targets
  std::string target = "file";  // the name given to the program
  test_support::Process run;
  std::vector<std::string> prefix;  // a tool the run goes through (strace)
  std::string skip;  // set by `arrange` when the machine cannot
  std::string new_content;
  fs::path File() const { return folder / "file"; }
};

struct SceneCase {
  std::string name;
  bool needs_root;
  std::function<void(Scene&)> arrange;
  std::string refusal;  // part of the reason shown; empty for a success
  std::function<void(const Scene&, const test_support::ProcessResult&)> check;
};

void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.name; }

void Old(const Scene& s) { WriteFile(s.File(), kOld); }

void Strace(Scene& s, std::vector<std::string> injections) {
  if (!fs::exists("/usr/bin/strace")) {
    s.skip = "strace is not installed (Debian package strace)";
    return;
  }
  s.prefix = {"/usr/bin/strace", "-f", "-qq", "-o", "/dev/null"};
  // LeakSanitizer cannot work under a tracer; the sanitizer build's
  // other checks still do.
  const char* asan = std::getenv("ASAN_OPTIONS");
  s.run.environment["ASAN_OPTIONS"] =
      std::string(asan != nullptr ? asan : "") + ":detect_leaks=0";
  for (std::string& injection : injections) {
    s.prefix.push_back("-e");
    s.prefix.push_back(std::move(injection));
  }
}

void OnlyTheFile(const Scene& s) {
  EXPECT_EQ(Names(s.folder), std::vector<std::string>{"file"});
}

void ExpectOld(const Scene& s) {
  EXPECT_EQ(ReadFile(s.File()), kOld);
  OnlyTheFile(s);
}

const SceneCase kScenes[] = {
    {"NewFile", false, [](Scene&) {}, "",
     [](const Scene& s, const auto&) {
       EXPECT_EQ(ReadFile(s.File()), s.new_content);
       OnlyTheFile(s);
     }},
    {"OwnLinkIsFollowed", false,
     [](Scene& s) {
       WriteFile(s.other / "target", kOld);
       fs::create_symlink("../other/target", s.File());
     },
     "",
     [](const Scene& s, const auto&) {
       EXPECT_EQ(fs::read_symlink(s.File()), "../other/target");
       EXPECT_EQ(ReadFile(s.other / "target"), s.new_content);
       EXPECT_EQ(Names(s.other), std::vector<std::string>{"target"});
     }},
    {"DanglingOwnLinkMakesItsTarget", false,
     [](Scene& s) { fs::create_symlink("../other/target", s.File()); }, "",
     [](const Scene& s, const auto&) {
       EXPECT_TRUE(fs::is_symlink(s.File()));
       EXPECT_EQ(ReadFile(s.other / "target"), s.new_content);
     }},
    {"OtherUsersLinkIsNotFollowed", true,
     [](Scene& s) {
       WriteFile(s.other / "target", kOld);
       fs::create_symlink("../other/target", s.File());
       lchown(s.File().c_str(), 65534, 65534);
     },
     "it is a symbolic link owned by another user; not followed",
     [](const Scene& s, const auto&) {
       EXPECT_TRUE(fs::is_symlink(s.File()));
       EXPECT_EQ(ReadFile(s.other / "target"), kOld);
     }},
    {"HardLinksAllSeeTheNewContent", false,
     [](Scene& s) {
       Old(s);
       fs::create_hard_link(s.File(), s.other / "copy");
     },
     "",
     [](const Scene& s, const auto&) {
       EXPECT_EQ(ReadFile(s.File()), s.new_content);
       EXPECT_EQ(ReadFile(s.other / "copy"), s.new_content);
       EXPECT_EQ(Stat(s.File()).st_ino, Stat(s.other / "copy").st_ino);
     }},
    {"AclAndAttributeAreKept", false,
     [](Scene& s) {
       Old(s);
       if (setxattr(s.File().c_str(), "user.beacon", "GB3VHF", 6, 0) != 0) {
         s.skip = std::string("no user attributes here: ") +
                  std::strerror(errno);
       }
       test_support::Process setfacl;
       setfacl.argv = {"/usr/bin/setfacl", "-m", "u:65534:r--",
                       s.File().string()};
       if (test_support::RunProcess(setfacl).exit_status != 0) {
         s.skip = "no setfacl (Debian package acl) or no ACL here";
       }
     },
     "",
     [](const Scene& s, const auto&) {
       EXPECT_EQ(ReadFile(s.File()), s.new_content);
       EXPECT_EQ(Attribute(s.File(), "user.beacon"), "GB3VHF");
       EXPECT_NE(Attribute(s.File(), "system.posix_acl_access"), "");
     }},
    // Root could write it, but a file no one may write is meant to stay.
    {"ReadOnlyFileIsKept", false,
     [](Scene& s) {
       Old(s);
       chmod(s.File().c_str(), 0444);
     },
     std::strerror(EACCES), [](const Scene& s, const auto&) { ExpectOld(s); }},
    {"FifoIsNotWaitedOn", false,
     [](Scene& s) { mkfifo(s.File().c_str(), 0644); },
     "it is not a regular file",
     [](const Scene& s, const auto&) { EXPECT_TRUE(fs::is_fifo(s.File())); }},
    {"MissingFolderIsSaidSo", false,
     [](Scene& s) { s.target = "gone/file"; },
     "the folder gone does not exist",
     [](const Scene& s, const auto&) { EXPECT_TRUE(Names(s.folder).empty()); }},
    // `--output /dev/stdout >> log`: the shell's file is appended to,
    // never replaced.
    {"StandardOutputAppendsToTheShellsFile", false,
     [](Scene& s) {
       WriteFile(s.other / "log", kOld);
       s.target = "/dev/stdout";
       s.run.set_up = [log = (s.other / "log").string()] {
         const int fd = open(log.c_str(), O_WRONLY | O_APPEND);
         if (fd < 0 || dup2(fd, 1) < 0) _exit(125);
       };
     },
     "",
     [](const Scene& s, const auto&) {
       const std::string log = ReadFile(s.other / "log");
       EXPECT_TRUE(log.starts_with(kOld));
       EXPECT_NE(log.find(s.new_content), std::string::npos);
       EXPECT_EQ(Names(s.other), std::vector<std::string>{"log"});
     }},
    // `--output /dev/stdout | head`.
    {"StandardOutputIntoAPipe", false,
     [](Scene& s) { s.target = "/dev/stdout"; }, "",
     [](const Scene& s, const test_support::ProcessResult& result) {
       EXPECT_NE(result.output.find(s.new_content), std::string::npos);
     }},
    // One page of pipe, filled, made non-blocking; the reader takes it
    // only later: the content waits for room.
    {"NonBlockingStandardOutputWaits", false,
     [](Scene& s) {
       s.target = "/dev/stdout";
       s.run.set_up = [] {
         static const char page[4096] = {};
         if (fcntl(1, F_SETPIPE_SZ, 4096) < 0 ||
             write(1, page, sizeof page) != sizeof page) {
           _exit(125);
         }
         fcntl(1, F_SETFL, fcntl(1, F_GETFL) | O_NONBLOCK);
       };
     },
     "",
     [](const Scene& s, const test_support::ProcessResult& result) {
       EXPECT_NE(result.output.find(s.new_content), std::string::npos);
     }},
    // A tmpfs of a few pages in a mount namespace of the test's own,
    // full to the last byte.
    {"FullDiskKeepsTheOldFile", true,
     [](Scene& s) {
       if (unshare(CLONE_NEWNS) != 0 ||
           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
           mount("tmpfs", s.folder.c_str(), "tmpfs", 0, "size=16k") != 0) {
         s.skip = std::string("cannot mount a small tmpfs here: ") +
                  std::strerror(errno);
         return;
       }
       Old(s);
       std::ofstream filler(s.folder / "filler", std::ios::binary);
       const std::string block(512, 'x');
       while (filler.write(block.data(), block.size())) filler.flush();
     },
     std::strerror(ENOSPC),
     [](const Scene& s, const auto&) {
       EXPECT_EQ(ReadFile(s.File()), kOld);
       EXPECT_EQ(Names(s.folder), (std::vector<std::string>{"file", "filler"}));
     }},
    // A file system without modes: the new file must not be more open
    // than the old one was.
    {"ModeThatCannotBeSetIsNotWidened", false,
     [](Scene& s) {
       Old(s);
       chmod(s.File().c_str(), 0600);
       Strace(s, {"inject=fchmod:error=ENOSYS"});
     },
     "",
     [](const Scene& s, const auto&) {
       EXPECT_EQ(ReadFile(s.File()), s.new_content);
       EXPECT_EQ(Stat(s.File()).st_mode & 07777, 0600u);
     }},
    // A hard-linked file is written in place; a write that takes nothing
    // is a failure, not a reason to try for ever.
    {"WriteThatTakesNothingFails", false,
     [](Scene& s) {
       Old(s);
       fs::create_hard_link(s.File(), s.other / "copy");
       Strace(s, {"inject=pwrite64:retval=0"});
       s.run.deadline = std::chrono::seconds(20);  // only against the hang
     },
     std::strerror(EIO),
     [](const Scene& s, const auto&) {
       EXPECT_EQ(ReadFile(s.File()), kOld);
       EXPECT_EQ(ReadFile(s.other / "copy"), kOld);
     }},
    // Killed at the rename: the old file, whole.
    {"KillBeforeTheRenameKeepsTheOldFile", false,
     [](Scene& s) {
       Old(s);
       Strace(s, {"inject=rename:signal=SIGKILL"});
     },
     "killed",
     [](const Scene& s, const test_support::ProcessResult& result) {
       EXPECT_EQ(result.signal, SIGKILL);
       EXPECT_EQ(ReadFile(s.File()), kOld);
     }},
};

class WritersTest
    : public testing::TestWithParam<std::tuple<Writer, SceneCase>> {};

TEST_P(WritersTest, KeepWhatTheFileIs) {
  const auto& [writer, c] = GetParam();
  if (c.needs_root && geteuid() != 0) {
    GTEST_SKIP() << "needs root (another user's link, a mount)";
  }
  Folder top;
  Scene scene;
  scene.folder = top.path / "run";
  scene.other = top.path / "other";
  fs::create_directories(scene.folder);
  fs::create_directories(scene.other);
  scene.new_content = NewContent(writer);
  ASSERT_FALSE(scene.new_content.empty());
  c.arrange(scene);
  if (!scene.skip.empty()) GTEST_SKIP() << scene.skip;

  scene.run.argv = scene.prefix;
  for (const std::string& word : writer.words(scene.target)) {
    scene.run.argv.push_back(word);
  }
  scene.run.folder = scene.folder;
  const test_support::ProcessResult result = test_support::RunProcess(scene.run);
  ASSERT_NE(result.exit_status, 125) << "the case's set-up failed";
  ASSERT_FALSE(result.timed_out);
  if (c.refusal.empty()) {
    EXPECT_EQ(result.exit_status, 0) << result.errors;
  } else if (c.refusal != "killed") {
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_NE((result.output + result.errors).find(": " + c.refusal),
              std::string::npos)
        << result.output << result.errors;
  }
  c.check(scene, result);
  // Whatever happened short of a kill, no temporary file is left.
  for (const std::string& name : Names(scene.folder)) {
    if (result.signal != SIGKILL) {
      EXPECT_FALSE(name.starts_with(".")) << name;
    }
  }
  umount2(scene.folder.c_str(), MNT_DETACH);
}

INSTANTIATE_TEST_SUITE_P(
    Writers, WritersTest,
    testing::Combine(testing::ValuesIn(kWriters), testing::ValuesIn(kScenes)),
    [](const auto& info) {
      return std::get<0>(info.param).name + "_" + std::get<1>(info.param).name;
    });

}  // namespace
}  // namespace safe_file
