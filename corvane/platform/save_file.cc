// SPDX-License-Identifier: GPL-3.0-or-later
#include "corvane/platform/save_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace corvane {
namespace {

// The mode a new file gets: what open() would give 0666 under the
// process's umask, which can only be read by setting it.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

bool WriteAll(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

std::string SaveFile(const std::string& path, std::string_view content) {
  // Through a symbolic link to the file it names, so the link stays one.
  std::string target = path;
  char resolved[PATH_MAX];
  struct stat link;
  if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) &&
      realpath(path.c_str(), resolved) != nullptr) {
    target = resolved;
  }
  struct stat old;
  const bool exists = stat(target.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) return "not a regular file";

  const std::size_t slash = target.rfind('/');
  std::string temporary =
      (slash == std::string::npos ? std::string()
                                  : target.substr(0, slash + 1)) +
      ".corvane-XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return std::strerror(errno);
  int error = 0;
  if (!WriteAll(fd, content) || fsync(fd) != 0) error = errno;
  // The old file's owner where the system lets us, and its mode.
  if (error == 0 && exists && fchown(fd, old.st_uid, old.st_gid) != 0) {
    // Only root may give a file away; the mode still follows.
  }
  const mode_t mode = exists ? old.st_mode & 07777 : NewFileMode();
  if (error == 0 && fchmod(fd, mode) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temporary.c_str(), target.c_str()) != 0) {
    error = errno;
  }
  if (error != 0) {
    unlink(temporary.c_str());
    return std::strerror(error);
  }
  return "";
}

}  // namespace corvane
