// SPDX-License-Identifier: GPL-3.0-or-later
// Replacing PI4SYMBS.INC keeps the file the user has: links the user may
// trust are followed and no others, and owner, group, mode, ACL, extended
// attributes and hard links stay as they were.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "shared/testing/files.h"
#include "talvor/tests/program_cases.h"

namespace talvor {
namespace {

namespace fs = std::filesystem;
using test_support::Attribute;
using test_support::Stat;

// Linux exposes a file's POSIX access ACL as an extended attribute of this name, so comparing the
// raw value compares the whole ACL.
constexpr char kAcl[] = "system.posix_acl_access";
constexpr gid_t kSharedGroup = 4242;  // a group nobody is not in by default

// A tool of the system, run like talvor; its exit status.
int RunTool(const fs::path& folder, const char* tool,
            std::vector<std::string> args) {
  // Args reserves the first slot for the program, so swapping it is enough to run another tool.
  // Relative names in `args` resolve against `folder`.
  Process options = Args(std::move(args));
  options.argv[0] = tool;
  return RunTalvor(folder, options).exit_status;
}

// A failed ioctl reads as no flags, so on a file system without them a check for a flag fails
// instead of passing.
int Flags(const fs::path& path) {
  int fd = open(path.c_str(), O_RDONLY);
  int flags = 0;
  if (ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) flags = 0;
  close(fd);
  return flags;
}

bool SetFlag(const fs::path& path, int flag) {
  int fd = open(path.c_str(), O_RDONLY);
  int flags = 0;
  // FS_IOC_SETFLAGS replaces the whole set, so the current flags are read first and the new one is
  // ORed in. A failed read stops the chain before anything is set.
  bool set = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
             (flags |= flag, ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
  close(fd);
  return set;
}

// Carries one case's state through the test: `arrange` fills it, the run uses its options, and
// `check` reads it to compare the file with what was there before.
struct Scene {
  fs::path folder;  // where talvor runs
  fs::path other;   // a second folder, for link targets
  fs::path File() const { return folder / "PI4SYMBS.INC"; }
  struct stat before = {};
  std::string acl_before;
  Process options = Args({"PI4", "TEST"});
  std::vector<set_up::Step> set_ups;  // before the switch to the user
  std::vector<gid_t> groups;          // the user's supplementary groups
  std::string skip;  // set by `arrange` when the machine cannot
};

// Both functions run in the test process under its own user, even when talvor runs as nobody. What
// `arrange` creates therefore belongs to the tester until it is chowned.
struct IdentityCase {
  std::string name;
  bool needs_root;  // to own files as another user
  bool as_nobody;   // talvor runs as an unprivileged user
  std::function<void(Scene&)> arrange;
  std::string refusal;  // the reason shown, empty when the run succeeds
  std::function<void(const Scene&)> check;
};

// googletest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const IdentityCase& c, std::ostream* os) { *os << c.name; }

class FileIdentityTest : public testing::TestWithParam<IdentityCase> {};

TEST_P(FileIdentityTest, KeepsWhatTheFileIs) {
  const IdentityCase& c = GetParam();
  if (c.needs_root && geteuid() != 0) {
    GTEST_SKIP() << "needs root to own files as another user";
  }
  TempFolder top;
  Scene scene;
  UserFolder user;
  if (c.as_nobody) {
    user = MakeUserFolder(top.path);
    if (!user.unavailable.empty()) GTEST_SKIP() << user.unavailable;
    scene.folder = user.folder;
    scene.options.argv[0] = user.binary;
  } else {
    scene.folder = top.path / "run";
    fs::create_directory(scene.folder);
  }
  scene.other = top.path / "other";
  fs::create_directory(scene.other);
  // The folder was just made by the test process; handing it over lets the unprivileged user
  // create and replace files beside a link's target.
  if (c.as_nobody) {
    ASSERT_EQ(chown(scene.other.c_str(), user.uid, user.gid), 0);
  }
  c.arrange(scene);
  // GTEST_SKIP only returns from the function it stands in, so inside `arrange` it could not stop
  // the test. The lambda leaves a reason in `skip` and the test body acts on it here.
  if (!scene.skip.empty()) GTEST_SKIP() << scene.skip;

  // Added last, after the steps `arrange` pushed, because those may need rights that are gone
  // after the switch. It also has to follow `arrange` because that fills in `groups`.
  if (user.user) {
    scene.set_ups.push_back(set_up::AsUser(*user.user, scene.groups));
  }
  scene.options.set_up = set_up::All(scene.set_ups);
  RunResult result = RunTalvor(scene.folder, scene.options);
  ASSERT_FALSE(result.timed_out);
  if (c.refusal.empty()) {
    EXPECT_EQ(result.exit_status, 0) << result.errors;
    EXPECT_EQ(result.errors, "");
  } else {
    EXPECT_EQ(result.exit_status, 1);
    // The whole error output is compared, so an extra line or a different reason fails the case.
    EXPECT_EQ(result.errors, kWriteFailed + c.refusal + "\n");
  }
  c.check(scene);
}

void OldFile(const fs::path& path) { WriteFile(path, kOldContent); }

// Same order as `ln -s`: the target comes first and is stored as written. A relative one resolves
// from the link's own folder, so from run/ the text ../other/X leads to other/X.
void Link(const fs::path& target, const fs::path& link) {
  fs::create_symlink(target, link);
}

// Only the link in the folder, the target as expected, and nothing else
// beside the target.
void ExpectLinkTo(const Scene& s, const fs::path& target,
                  const std::string& content) {
  EXPECT_TRUE(fs::is_symlink(s.File()));
  EXPECT_EQ(fs::read_symlink(s.File()), target);
  EXPECT_EQ(ListFolder(s.folder), std::vector<std::string>{"PI4SYMBS.INC"});
  // This read goes through the link, so it checks the target's content, and for a link that used
  // to dangle also that the target now exists.
  EXPECT_EQ(ReadFile(s.File()), content);
}

void ArrangeAcl(Scene& s, const std::vector<std::string>& args) {
  if (!fs::exists("/usr/bin/setfacl")) {
    s.skip = "setfacl is not installed (Debian package acl)";
  } else if (RunTool(s.folder, "/usr/bin/setfacl", args) != 0) {
    s.skip = "this file system takes no ACL";
  }
}

const IdentityCase kCases[] = {
    {"OwnLinkIsFollowed", false, false,
     [](Scene& s) {
       OldFile(s.other / "PI4SYMBS.INC");
       Link("../other/PI4SYMBS.INC", s.File());
     },
     "",
     [](const Scene& s) {
       ExpectLinkTo(s, "../other/PI4SYMBS.INC", kPi4TestFile);
       EXPECT_EQ(ListFolder(s.other), std::vector<std::string>{"PI4SYMBS.INC"});
     }},
    {"RootsLinkIsFollowed", true, true,
     [](Scene& s) {
       const fs::path target = s.other / "PI4SYMBS.INC";
       OldFile(target);
       struct stat folder = Stat(s.folder);
       // Root created the target, so it is given to the folder's owner; only the link itself stays
       // with root.
       chown(target.c_str(), folder.st_uid, folder.st_gid);
       Link(target, s.File());  // made by root, so root's
     },
     "",
     [](const Scene& s) {
       ExpectLinkTo(s, s.other / "PI4SYMBS.INC", kPi4TestFile);
     }},
    {"DanglingOwnLinkCreatesItsTarget", false, false,
     [](Scene& s) { Link("../other/BEACON.INC", s.File()); }, "",
     [](const Scene& s) {
       // The link's name and its target's name differ here, which shows that the file is created
       // under the name the link gives.
       ExpectLinkTo(s, "../other/BEACON.INC", kPi4TestFile);
       EXPECT_EQ(ListFolder(s.other), std::vector<std::string>{"BEACON.INC"});
     }},
    {"OtherUsersLinkIsNotFollowed", true, false,
     [](Scene& s) {
       OldFile(s.other / "PI4SYMBS.INC");
       Link("../other/PI4SYMBS.INC", s.File());
       // lchown changes the link itself, where chown would follow it and change the target. Talvor
       // runs as root in this case, so a link owned by 65534 is another user's.
       lchown(s.File().c_str(), 65534, 65534);
     },
     "it is a symbolic link owned by another user; not followed",
     [](const Scene& s) {
       ExpectLinkTo(s, "../other/PI4SYMBS.INC", kOldContent);
     }},
    {"LinkToAFifoIsNotFollowed", false, false,
     [](Scene& s) {
       // Opening a FIFO for writing blocks until a reader appears, so a talvor that followed this
       // link could hang and would fail on the timeout check.
       mkfifo((s.other / "fifo").c_str(), 0644);
       Link("../other/fifo", s.File());
     },
     "its link leads to something that is not a regular file; not followed",
     [](const Scene& s) {
       EXPECT_TRUE(fs::is_symlink(s.File()));
       EXPECT_TRUE(fs::is_fifo(s.other / "fifo"));
     }},
    {"LinkToAFolderIsNotFollowed", false, false,
     [](Scene& s) { Link("../other", s.File()); },
     "its link leads to something that is not a regular file; not followed",
     [](const Scene& s) {
       EXPECT_TRUE(fs::is_symlink(s.File()));
       EXPECT_TRUE(ListFolder(s.other).empty());
     }},
    {"LinkToADeviceIsNotFollowed", false, false,
     [](Scene& s) { Link("/dev/null", s.File()); },
     "its link leads to something that is not a regular file; not followed",
     [](const Scene& s) {
       EXPECT_EQ(fs::read_symlink(s.File()), "/dev/null");
       EXPECT_TRUE(fs::is_character_file("/dev/null"));
     }},
    {"HardLinksAllSeeTheNewContent", false, false,
     [](Scene& s) {
       OldFile(s.File());
       fs::create_hard_link(s.File(), s.other / "copy");
       s.before = Stat(s.File());
     },
     "",
     [](const Scene& s) {
       EXPECT_EQ(ReadFile(s.other / "copy"), kPi4TestFile);
       EXPECT_EQ(ReadFile(s.File()), kPi4TestFile);
       // A rename would put a new inode under this name and leave the other name with the old
       // content and a link count of 1.
       EXPECT_EQ(Stat(s.File()).st_ino, s.before.st_ino);
       EXPECT_EQ(Stat(s.File()).st_nlink, 2u);
     }},
    // Written in place, the file is checked against the size limit before
    // any byte of it changes.
    {"HardLinkedFileOverTheSizeLimitIsKept", false, false,
     [](Scene& s) {
       OldFile(s.File());
       fs::create_hard_link(s.File(), s.other / "copy");
       // The 37 data bytes alone, at four characters for each 0xNN, take 148 characters, so the
       // new content cannot fit in 100 bytes.
       s.set_ups.push_back(set_up::FileSizeLimit(100, false));
     },
     std::strerror(EFBIG),
     [](const Scene& s) {
       EXPECT_EQ(ReadFile(s.File()), kOldContent);
       EXPECT_EQ(ReadFile(s.other / "copy"), kOldContent);
       EXPECT_EQ(ListFolder(s.folder),
                 std::vector<std::string>{"PI4SYMBS.INC"});
     }},
    {"AclIsKept", false, false,
     [](Scene& s) {
       OldFile(s.File());
       // The named user entry matters: an ACL of only owner, group and other is held in the mode
       // bits and has no attribute to compare.
       ArrangeAcl(s, {"-m", "u:65534:r--,g::rw-", "PI4SYMBS.INC"});
       // Taken after setfacl, which changes the mode: the group bits now show the mask, the union
       // of r-- and rw-, so a 0644 file reads as 0664.
       s.before = Stat(s.File());
       s.acl_before = Attribute(s.File(), kAcl);
     },
     "",
     [](const Scene& s) {
       EXPECT_EQ(ReadFile(s.File()), kPi4TestFile);
       // Without this, two empty values would compare equal and the case would pass with no ACL at
       // all.
       EXPECT_FALSE(s.acl_before.empty());
       EXPECT_EQ(Attribute(s.File(), kAcl), s.acl_before);
       EXPECT_EQ(Stat(s.File()).st_mode, s.before.st_mode);
     }},
    {"ExtendedAttributeIsKept", false, false,
     [](Scene& s) {
       OldFile(s.File());
       if (setxattr(s.File().c_str(), "user.beacon", "GB3VHF", 6, 0) != 0) {
         s.skip =
             std::string("no user attributes here: ") + std::strerror(errno);
       }
     },
     "",
     [](const Scene& s) {
       EXPECT_EQ(ReadFile(s.File()), kPi4TestFile);
       EXPECT_EQ(Attribute(s.File(), "user.beacon"), "GB3VHF");
     }},
    // Flags a user may set (chattr +d), which a new file lacks.
    {"InodeFlagsAreKept", false, false,
     [](Scene& s) {
       OldFile(s.File());
       if (!SetFlag(s.File(), FS_NODUMP_FL)) {
         s.skip = std::string("no inode flags here: ") + std::strerror(errno);
       }
     },
     "",
     [](const Scene& s) {
       EXPECT_EQ(ReadFile(s.File()), kPi4TestFile);
       EXPECT_NE(Flags(s.File()) & FS_NODUMP_FL, 0);
     }},
    // Root's file, writable through a group the user shares: a rename
    // would make it the user's own.
    {"SharedGroupFileKeepsOwnerAndGroup", true, true,
     [](Scene& s) {
       OldFile(s.File());
       chown(s.File().c_str(), 0, kSharedGroup);
       chmod(s.File().c_str(), 0664);
       // The write is allowed only through this group: the user is not the owner, and the last
       // digit of 0664 gives others read access alone.
       s.groups = {kSharedGroup};
     },
     "",
     [](const Scene& s) {
       EXPECT_EQ(ReadFile(s.File()), kPi4TestFile);
       struct stat after = Stat(s.File());
       EXPECT_EQ(after.st_uid, 0u);
       EXPECT_EQ(after.st_gid, kSharedGroup);
       EXPECT_EQ(after.st_mode & 07777, 0664u);
       EXPECT_EQ(ListFolder(s.folder),
                 std::vector<std::string>{"PI4SYMBS.INC"});
     }},
    {"ReadOnlyFileIsKeptForRoot", true, false,
     [](Scene& s) {
       OldFile(s.File());
       // Root normally passes the kernel's permission checks, so the EACCES expected here has to
       // come from talvor looking at the mode itself.
       chmod(s.File().c_str(), 0444);
     },
     std::strerror(EACCES),
     [](const Scene& s) { EXPECT_EQ(ReadFile(s.File()), kOldContent); }},
    {"ReadOnlyFileIsKeptForAUser", false, true,
     [](Scene& s) {
       OldFile(s.File());
       struct stat folder = Stat(s.folder);
       // Scene does not hold the user's ids, so they are taken from the folder. Owning the file
       // leaves its 0444 mode as the reason for the refusal.
       chown(s.File().c_str(), folder.st_uid, folder.st_gid);
       chmod(s.File().c_str(), 0444);
     },
     std::strerror(EACCES),
     [](const Scene& s) {
       EXPECT_EQ(ReadFile(s.File()), kOldContent);
       EXPECT_EQ(ListFolder(s.folder),
                 std::vector<std::string>{"PI4SYMBS.INC"});
     }},
    // A new file gets what any new file in that folder gets.
    {"NewFileTakesTheFoldersDefaultAcl", false, false,
     [](Scene& s) {
       // -d sets the folder's default ACL, which files created in it inherit. PI4SYMBS.INC does
       // not exist yet, so the run has to create it.
       ArrangeAcl(s, {"-d", "-m", "u:65534:rw-", "."});
     },
     "",
     [](const Scene& s) {
       const fs::path plain = s.folder / "plain";
       // A control file created the ordinary way, asking for 0666. The kernel applies the default
       // ACL to it, and talvor's file must end up with the same ACL and mode.
       close(open(plain.c_str(), O_WRONLY | O_CREAT, 0666));
       EXPECT_FALSE(Attribute(plain, kAcl).empty());
       EXPECT_EQ(Attribute(s.File(), kAcl), Attribute(plain, kAcl));
       EXPECT_EQ(Stat(s.File()).st_mode, Stat(plain).st_mode);
     }},
    {"NewFileModeComesFromTheUmask", false, false,
     [](Scene& s) { s.set_ups.push_back(set_up::Umask(027)); }, "",
     [](const Scene& s) { EXPECT_EQ(Stat(s.File()).st_mode & 07777, 0640u); }},
};

// The case name becomes part of the test's name, so names in the table must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Files, FileIdentityTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace talvor
