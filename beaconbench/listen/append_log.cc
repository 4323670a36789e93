// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/listen/append_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace beaconbench {

AppendLog::~AppendLog() {
  if (fd_ >= 0) ::close(fd_);
}

std::string AppendLog::Open(const std::string& path) {
  path_ = path;
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return "cannot write " + path + ": " + std::strerror(errno);
  struct stat status {};
  if (::fstat(fd, &status) == 0 && !S_ISREG(status.st_mode) &&
      !S_ISFIFO(status.st_mode) && !S_ISCHR(status.st_mode)) {
    ::close(fd);
    return "cannot write " + path + ": not a file";
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  return {};
}

std::string AppendLog::Reopen() { return Open(path_); }

std::string AppendLog::Append(const std::string& line) {
  ssize_t written;
  do {
    written = ::write(fd_, line.data(), line.size());
  } while (written < 0 && errno == EINTR);
  if (written == static_cast<ssize_t>(line.size())) return {};
  const int error = written < 0 ? errno : ENOSPC;
  if (written > 0) {
    // Only this run appends, so the torn part is the file's end.
    struct stat status {};
    if (::fstat(fd_, &status) == 0 && S_ISREG(status.st_mode)) {
      if (::ftruncate(fd_, status.st_size - written) != 0) {
        return "cannot write " + path_ + ": " + std::strerror(errno);
      }
    }
  }
  return "cannot write " + path_ + ": " + std::strerror(error);
}

}  // namespace beaconbench
