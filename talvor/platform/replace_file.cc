// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/replace_file.h"

#include <fcntl.h>
#include <linux/falloc.h>
#include <signal.h>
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

namespace talvor {
namespace {

// How many links in a row are followed before giving up, as the kernel
// does.
constexpr int kMaxLinks = 40;

std::string Reason(int error) { return std::strerror(error); }

// A file system without owners, modes or attributes (FAT, many FUSE
// mounts) says so with these; that is no reason to fail.
bool Unsupported(int error) {
  return error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP;
}

int WriteFully(int fd, std::string_view data, off_t offset) {
  while (!data.empty()) {
    ssize_t n = pwrite(fd, data.data(), data.size(), offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data.remove_prefix(static_cast<size_t>(n));
    offset += n;
  }
  return 0;
}

// SIGTERM and SIGHUP wait while the file is written, so that a run they
// end leaves neither a temporary file nor a half-replaced one.
class DeferredSignals {
 public:
  DeferredSignals() {
    sigset_t deferred;
    sigemptyset(&deferred);
    sigaddset(&deferred, SIGTERM);
    sigaddset(&deferred, SIGHUP);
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

// A file no one may write stays as it is, even for root, who could.
bool Writable(const Target& target) {
  return (target.info.st_mode & 0222) != 0 &&
         faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) == 0;
}

// A new file beside the target, made as any new file is: its mode from
// the umask, or from the folder's default ACL.
int CreateTemporary(const std::filesystem::path& target, std::string& name) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, ".%06x", random() & 0xFFFFFF);
    name = target.string() + suffix;
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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

// Gives the new file the old one's owner, group, extended attributes
// (its ACL among them) and mode, in that order: a change of owner clears
// set-ID bits, and an ACL sets the group bits of the mode.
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
  if (fchmod(fd, old.st_mode & 07777) != 0 && !Unsupported(errno)) {
    if (errno == EPERM) return Kept::kNotAll;
    error = errno;
    return Kept::kFailed;
  }
  return Kept::kAll;
}

// The same file with new content, for when a new file renamed over it
// could not be the same file. A file size limit and a full disk stop the
// run before a byte of the old content changes: the limit is checked and
// the space taken (without changing the size) first; then the content
// goes in with one write.
std::string WriteInPlace(const Target& target, std::string_view data) {
  int fd = open(target.path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return Reason(errno);
  int error = 0;
  struct stat opened;
  if (fstat(fd, &opened) != 0) {
    error = errno;
  } else if (opened.st_dev != target.info.st_dev ||
             opened.st_ino != target.info.st_ino) {
    error = EAGAIN;  // replaced while we looked
  }
  rlimit limit;
  if (error == 0 && getrlimit(RLIMIT_FSIZE, &limit) == 0 &&
      limit.rlim_cur < data.size()) {
    error = EFBIG;
  }
  if (error == 0 &&
      fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(data.size())) !=
          0 &&
      !Unsupported(errno)) {
    error = errno;
  }
  if (error == 0) error = WriteFully(fd, data, 0);
  if (error == 0 && ftruncate(fd, static_cast<off_t>(data.size())) != 0) {
    error = errno;
  }
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  return error == 0 ? "" : Reason(error);
}

}  // namespace

// A beacon would transmit whatever the file holds, so it is never left
// half written: the new content goes to a temporary file beside the old
// one, reaches the disk, and only then replaces it in one rename. A
// rename makes a new file, though, and the old one may be more than its
// content: another user's file in a shared folder, a file of several
// names, attributes a new file cannot get. Such a file is written in
// place instead, as careful editors do.
std::string ReplaceFile(const std::string& name, std::string_view data) {
  DeferredSignals deferred;
  Target target = FindTarget(name);
  if (!target.refusal.empty()) return target.refusal;
  if (target.exists && !Writable(target)) return Reason(EACCES);
  if (target.exists && target.info.st_nlink > 1) {
    return WriteInPlace(target, data);
  }

  std::string temporary;
  int fd = CreateTemporary(target.path, temporary);
  if (fd < 0) return Reason(errno);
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

}  // namespace talvor
