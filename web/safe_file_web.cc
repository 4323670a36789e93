// SPDX-License-Identifier: GPL-3.0-or-later
// The safe writer for the page: its files live in Emscripten's memory
// file system, where no other user, link, attribute or disk is and no run
// is killed half way, so what is left is the write in full to a
// temporary file and the rename over the old one, with the same words
// for the same failures. The page reads the file back and offers its
// bytes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "shared/safe_file/safe_file.h"

namespace safe_file {

std::string WriteStream(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::strerror(n < 0 ? errno : EIO);
    data.remove_prefix(static_cast<size_t>(n));
  }
  return "";
}

std::string SaveFile(const std::string& name, std::string_view data) {
  if (int stream = StandardStreamNamed(name); stream >= 0) {
    return WriteStream(stream, data);
  }
  struct stat old;
  if (stat(name.c_str(), &old) == 0 && !S_ISREG(old.st_mode)) {
    return "it is not a regular file";
  }
  const std::string temporary = name + ".new";
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0 && errno == ENOENT) {
    const std::filesystem::path folder =
        std::filesystem::path(name).parent_path();
    return "the folder " + folder.string() + " does not exist";
  }
  if (fd < 0) return std::strerror(errno);
  std::string failure = WriteStream(fd, data);
  close(fd);
  if (failure.empty() && rename(temporary.c_str(), name.c_str()) != 0) {
    failure = std::strerror(errno);
  }
  if (!failure.empty()) unlink(temporary.c_str());
  return failure;
}

int StandardStreamNamed(const std::string& name) {
  struct stat named;
  if (stat(name.c_str(), &named) != 0) return -1;
  for (int fd = 0; fd <= 2; ++fd) {
    struct stat stream;
    if (fstat(fd, &stream) == 0 && stream.st_dev == named.st_dev &&
        stream.st_ino == named.st_ino) {
      return fd;
    }
  }
  return -1;
}

bool LeftUnfinished(const std::string&) { return false; }

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first, second;
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace safe_file
