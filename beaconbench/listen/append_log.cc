// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/listen/append_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace beaconbench {

// Keeps one descriptor open for appending and writes whole lines to it. Open remembers the path
// and swaps the new descriptor in once it has been accepted; Reopen repeats Open with that path,
// so Open has to come first.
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
  // The old descriptor goes only once the new one is accepted, so a failed Reopen leaves Append
  // writing to the file it had.
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  return {};
}

std::string AppendLog::Reopen() { return Open(path_); }

std::string AppendLog::Append(const std::string& line) {
  // Only this run appends, so a line cut short is the file's end: from
  // where the file ended before it.
  struct stat before {};
  const bool regular = ::fstat(fd_, &before) == 0 && S_ISREG(before.st_mode);
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t written = ::write(fd_, line.data() + done, line.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write that returns 0 sets no errno, so it is reported as a full disk. The code is saved
      // here because ftruncate may overwrite errno.
      const int error = written < 0 ? errno : ENOSPC;
      if (done > 0 && regular && ::ftruncate(fd_, before.st_size) != 0) {
        return "cannot write " + path_ + ": " + std::strerror(errno);
      }
      return "cannot write " + path_ + ": " + std::strerror(error);
    }
    done += static_cast<std::size_t>(written);
  }
  return {};
}

}  // namespace beaconbench
