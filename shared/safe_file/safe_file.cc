// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared/safe_file/safe_file.h"

#include <fcntl.h>
#include <linux/falloc.h>
#include <linux/fs.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace safe_file {
namespace {

// How many links in a row are followed before giving up, as the kernel
// does.
constexpr int kMaxLinks = 40;

// The first byte of a file while it is written in place: no assembler,
// compiler or HEX or JSON reader takes a file that begins with it.
constexpr char kUnfinishedMark = '\x01';

// The program's name, as its temporary files and its reasons show it.
std::string Program() {
  return std::string(program_invocation_short_name).substr(0, 11);
}

std::string ChangedMeanwhile() {
  return "it was replaced while " + Program() + " looked at it; not written";
}

std::string Reason(int error) { return std::strerror(error); }

// The folder a new file or a temporary one goes in, for the reason when
// it is not there.
std::string MissingFolder(const std::filesystem::path& name) {
  std::filesystem::path folder = name.parent_path();
  return "the folder " + (folder.empty() ? std::string(".") : folder.string()) +
         " does not exist";
}

// A file system without owners, modes or attributes (FAT, many FUSE
// mounts) says so with these; that is no reason to fail.
bool Unsupported(int error) {
  return error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP;
}

int WriteFully(int fd, std::string_view data, off_t offset) {
  while (!data.empty()) {
    ssize_t n = pwrite(fd, data.data(), data.size(), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    // A regular file takes at least a byte or says why not; nothing
    // written is a fault of the file system, not a reason to try again
    // for ever.
    if (n == 0) return EIO;
    data.remove_prefix(static_cast<size_t>(n));
    offset += n;
  }
  return 0;
}

// Every signal sent from outside waits while the file is written, so
// that a run it ends (SIGTERM, SIGHUP, SIGPIPE, SIGUSR1, SIGALRM, ...)
// leaves neither a temporary file nor a half-replaced one. Only the
// signals of a fault in the program itself stay unblocked; SIGKILL and SIGSTOP
// cannot be blocked.
class DeferredSignals {
 public:
  DeferredSignals() {
    sigset_t deferred;
    sigfillset(&deferred);
    for (int fault :
         {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT}) {
      sigdelset(&deferred, fault);
    }
    sigprocmask(SIG_BLOCK, &deferred, &saved_);
  }
  ~DeferredSignals() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }

 private:
  sigset_t saved_;
};

// The file a run replaces: `name` itself, or the end of the symbolic
// links from it that the user may trust (their own, or root's). `exists`
// is false for a file still to be made.
struct Target {
  std::filesystem::path path;
  bool exists = false;
  struct stat info = {};
  std::string refusal;  // why nothing may be written, if so
};

Target FindTarget(const std::string& name) {
  Target target;
  target.path = name;
  for (int links = 0; links <= kMaxLinks; ++links) {
    if (lstat(target.path.c_str(), &target.info) != 0) {
      if (errno != ENOENT) target.refusal = Reason(errno);
      return target;
    }
    if (S_ISREG(target.info.st_mode)) {
      target.exists = true;
      return target;
    }
    if (!S_ISLNK(target.info.st_mode)) {
      target.refusal = links == 0 ? "it is not a regular file"
                                  : "its link leads to something that is "
                                    "not a regular file; not followed";
      return target;
    }
    if (target.info.st_uid != geteuid() && target.info.st_uid != 0) {
      target.refusal =
          "it is a symbolic link owned by another user; "
          "not followed";
      return target;
    }
    std::error_code error;
    std::filesystem::path next =
        std::filesystem::read_symlink(target.path, error);
    if (error) {
      target.refusal = Reason(error.value());
      return target;
    }
    target.path = next.is_absolute() ? next : target.path.parent_path() / next;
  }
  target.refusal = Reason(ELOOP);
  return target;
}

// 0 when the file may be written, else why not: a file no one may write
// stays as it is, even for root, who could; a read-only file system
// (EROFS) and an immutable file (EPERM) say so.
int WriteError(const Target& target) {
  if (faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0) {
    return errno;
  }
  return (target.info.st_mode & 0222) != 0 ? 0 : EACCES;
}

// A new file beside the target, made as any new file is: its mode from
// `mode` and the umask, or from the folder's default ACL. Its name is
// short, so that a target whose name is as long as a name may be still
// has one.
int CreateTemporary(const std::filesystem::path& target, mode_t mode,
                    std::string& name) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char leaf[24];
    std::snprintf(leaf, sizeof leaf, ".%s-%06x", Program().c_str(),
                  random() & 0xFFFFFF);
    name = (target.parent_path() / leaf).string();
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

std::vector<std::string> AttributeNames(const char* path, int fd) {
  ssize_t size =
      fd >= 0 ? flistxattr(fd, nullptr, 0) : listxattr(path, nullptr, 0);
  if (size <= 0) return {};
  std::string list(static_cast<size_t>(size), '\0');
  size = fd >= 0 ? flistxattr(fd, list.data(), list.size())
                 : listxattr(path, list.data(), list.size());
  std::vector<std::string> names;
  for (size_t at = 0; size > 0 && at < static_cast<size_t>(size);) {
    names.emplace_back(list.c_str() + at);
    at += names.back().size() + 1;
  }
  return names;
}

enum class Kept { kAll, kNotAll, kFailed };

// The inode flags a user may set (chattr: no dump, no atime, ...),
// carried over to the new file; immutable and append-only are not, since
// such a file is never replaced. A file system without flags has none to
// keep.
Kept KeepFlags(int fd, const Target& target) {
  int old_fd = open(target.path.c_str(),
                    O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (old_fd < 0) return Kept::kNotAll;
  int old_flags = 0, new_flags = 0;
  bool known = ioctl(old_fd, FS_IOC_GETFLAGS, &old_flags) == 0;
  close(old_fd);
  if (!known) return Kept::kAll;
  if (ioctl(fd, FS_IOC_GETFLAGS, &new_flags) != 0) return Kept::kNotAll;
  const int kept = FS_FL_USER_MODIFIABLE & ~(FS_IMMUTABLE_FL | FS_APPEND_FL);
  int wanted = (new_flags & ~kept) | (old_flags & kept);
  if (wanted == new_flags) return Kept::kAll;
  return ioctl(fd, FS_IOC_SETFLAGS, &wanted) == 0 ? Kept::kAll : Kept::kNotAll;
}

// Gives the new file the old one's owner, group, extended attributes
// (its ACL among them), mode and inode flags, in that order: a change of
// owner clears set-ID bits, and an ACL sets the group bits of the mode.
Kept KeepIdentity(int fd, const Target& target, int& error) {
  const struct stat& old = target.info;
  if (fchown(fd, old.st_uid, old.st_gid) != 0 && !Unsupported(errno)) {
    if (errno == EPERM) return Kept::kNotAll;
    error = errno;
    return Kept::kFailed;
  }
  std::vector<std::string> names = AttributeNames(target.path.c_str(), -1);
  for (const std::string& name : AttributeNames(nullptr, fd)) {
    bool wanted = false;
    for (const std::string& n : names) wanted = wanted || n == name;
    if (!wanted && fremovexattr(fd, name.c_str()) != 0) return Kept::kNotAll;
  }
  for (const std::string& name : names) {
    ssize_t size = getxattr(target.path.c_str(), name.c_str(), nullptr, 0);
    std::string value(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    if (size < 0 ||
        getxattr(target.path.c_str(), name.c_str(), value.data(),
                 value.size()) != size ||
        fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0) {
      return Kept::kNotAll;
    }
  }
  if (fchmod(fd, old.st_mode & 07777) != 0) {
    if (errno == EPERM) return Kept::kNotAll;
    if (!Unsupported(errno)) {
      error = errno;
      return Kept::kFailed;
    }
    // No mode to set: kept only if the new file has the old one already.
    struct stat made;
    if (fstat(fd, &made) != 0 || (made.st_mode & 07777) != (old.st_mode & 07777)) {
      return Kept::kNotAll;
    }
  }
  return KeepFlags(fd, target);
}

// The same file with new content, for when a new file renamed over it
// could not be the same file. It is opened without waiting (a FIFO put
// in its place since it was looked at must not stall the run), checked
// to be the regular file that was looked at, and locked for the whole
// write, so that two runs never mix their bytes. A file size limit and a
// full disk stop the run before a byte of the old content changes: the
// limit is checked and the space taken (without changing the size)
// first. Then the first byte becomes kUnfinishedMark, the rest of the
// content goes in, the file is cut to its new size, and only then is the
// first byte written, each step on disk before the next: a kill at any
// moment leaves the old content, the new one, or a file that begins with
// the mark, which no tool takes and the next run reports.
std::string WriteInPlace(const Target& target, std::string_view data) {
  int fd = open(target.path.c_str(),
                O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    // A FIFO without a reader, a device that is not there, a link.
    if (errno == ENXIO || errno == ELOOP) return ChangedMeanwhile();
    return Reason(errno);
  }
  int error = 0;
  struct stat opened;
  if (fstat(fd, &opened) != 0) {
    error = errno;
  } else if (!S_ISREG(opened.st_mode) || opened.st_dev != target.info.st_dev ||
             opened.st_ino != target.info.st_ino) {
    close(fd);
    return ChangedMeanwhile();
  }
  if (error == 0 && flock(fd, LOCK_EX) != 0) error = errno;
  if (error == 0 &&
      fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(data.size())) !=
          0 &&
      !Unsupported(errno)) {
    error = errno;
  }
  if (error == 0)
    error = WriteFully(fd, std::string_view(&kUnfinishedMark, 1), 0);
  if (error == 0 && fdatasync(fd) != 0) error = errno;
  if (error == 0) error = WriteFully(fd, data.substr(1), 1);
  if (error == 0 && ftruncate(fd, static_cast<off_t>(data.size())) != 0) {
    error = errno;
  }
  if (error == 0 && fdatasync(fd) != 0) error = errno;
  if (error == 0) error = WriteFully(fd, data.substr(0, 1), 0);
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  return error == 0 ? "" : Reason(error);
}

// The content goes to one of the program's own standard streams, as it
// is. A stream that does not block (a pipe another program set so) is
// waited on while it is full, as a blocking one would be.
std::string WriteStreamFully(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = write(fd, data.data(), data.size());
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd writable = {fd, POLLOUT, 0};
      if (poll(&writable, 1, -1) < 0 && errno != EINTR) return Reason(errno);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Reason(errno);
    if (n == 0) return Reason(EIO);
    data.remove_prefix(static_cast<size_t>(n));
  }
  return "";
}

}  // namespace

int StandardStreamNamed(const std::string& name) {
  struct stat named;
  if (stat(name.c_str(), &named) != 0) return -1;
  for (int fd = 0; fd <= 2; ++fd) {
    struct stat stream;
    int mode = fcntl(fd, F_GETFL);
    if (mode >= 0 && (mode & O_ACCMODE) != O_RDONLY &&
        fstat(fd, &stream) == 0 && stream.st_dev == named.st_dev &&
        stream.st_ino == named.st_ino) {
      return fd;
    }
  }
  return -1;
}

std::string WriteStream(int fd, std::string_view data) {
  return WriteStreamFully(fd, data);
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first, second;
  auto look = [](const std::string& name, struct stat& info) {
    return name == "-" ? fstat(STDIN_FILENO, &info) == 0
                       : stat(name.c_str(), &info) == 0;
  };
  return look(a, first) && look(b, second) && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

bool LeftUnfinished(const std::string& name) {
  int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  char first = 0;
  bool unfinished = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                    pread(fd, &first, 1, 0) == 1 && first == kUnfinishedMark;
  close(fd);
  return unfinished;
}

// A beacon would transmit whatever the file holds, so it is never left
// half written: the new content goes to a temporary file beside the old
// one, reaches the disk, and only then replaces it in one rename. A
// rename makes a new file, though, and the old one may be more than its
// content: another user's file in a shared folder, a file of several
// names, attributes or flags a new file cannot get. Such a file is
// written in place instead, as careful editors do. A name that stands
// for one of the program's own standard streams (/dev/stdout,
// /proc/self/fd/2) is written to that stream: replacing it would replace
// the file the shell opened for the stream (`>> log`).
std::string SaveFile(const std::string& name, std::string_view data) {
  // A stream holds no file to leave half replaced, and one that stalls
  // must not keep a signal from ending the run.
  if (int stream = StandardStreamNamed(name); stream >= 0) {
    return WriteStreamFully(stream, data);
  }
  DeferredSignals deferred;
  Target target = FindTarget(name);
  if (!target.refusal.empty()) return target.refusal;
  if (target.exists) {
    if (int error = WriteError(target); error != 0) return Reason(error);
  }
  // Checked before any byte is written, for either way of writing.
  rlimit limit;
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur < data.size()) {
    return Reason(EFBIG);
  }
  if (target.exists && target.info.st_nlink > 1) {
    return WriteInPlace(target, data);
  }

  // The temporary file is never more open than the old one: a mode that
  // cannot be set later stays at most the old one.
  std::string temporary;
  int fd = CreateTemporary(
      target.path, target.exists ? target.info.st_mode & 0777 : 0666,
      temporary);
  if (fd < 0) return errno == ENOENT ? MissingFolder(target.path) : Reason(errno);
  int error = 0;
  if (target.exists) {
    switch (KeepIdentity(fd, target, error)) {
      case Kept::kAll:
        break;
      case Kept::kNotAll:
        close(fd);
        unlink(temporary.c_str());
        return WriteInPlace(target, data);
      case Kept::kFailed:
        break;
    }
  }
  if (error == 0) error = WriteFully(fd, data, 0);
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temporary.c_str(), target.path.c_str()) != 0) {
    error = errno;
  }
  if (error != 0) unlink(temporary.c_str());
  return error == 0 ? "" : Reason(error);
}

}  // namespace safe_file
