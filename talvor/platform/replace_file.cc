#include "platform/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace talvor {
namespace {

int WriteFully(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

mode_t NewFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

// A beacon would transmit whatever the file holds, so it is never truncated
// in place: the new content goes to a temporary file in the same folder,
// reaches the disk, and only then replaces the old file in one rename.
// Rename would also replace a file the user may not write, hence the check.
int ReplaceIncludeFile(const std::string& name, std::string_view data) {
  struct stat existing;
  bool exists = stat(name.c_str(), &existing) == 0;
  if (exists && access(name.c_str(), W_OK) != 0) return errno;

  std::string temporary = name + ".XXXXXX";
  int fd = mkstemp(temporary.data());
  if (fd < 0) return errno;
  int error = 0;
  if (exists) {
    if (fchown(fd, existing.st_uid, existing.st_gid) != 0) {
      // Keeping the owner is a courtesy only; the file is still ours.
    }
    if (fchmod(fd, existing.st_mode & 07777) != 0) error = errno;
  } else if (fchmod(fd, NewFileMode()) != 0) {
    error = errno;
  }
  if (error == 0) error = WriteFully(fd, data);
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temporary.c_str(), name.c_str()) != 0) {
    error = errno;
  }
  if (error != 0) unlink(temporary.c_str());
  return error;
}

}  // namespace talvor
