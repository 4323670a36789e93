// SPDX-License-Identifier: GPL-3.0-or-later
// talvor's file writer for the page, where the files are Emscripten's
// memory file system: nothing else shares it, no run is killed half way
// through a write, and a file has no owner, attributes or other names to
// keep, so a file is replaced by writing it whole and nothing is ever
// left unfinished. The page reads the file back and offers its bytes.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "talvor/platform/replace_file.h"

namespace talvor {

std::string ReplaceFile(const std::string& name, std::string_view data) {
  if (int stream = StandardStreamNamed(name); stream >= 0) {
    return write(stream, data.data(), data.size()) ==
                   static_cast<ssize_t>(data.size())
               ? ""
               : std::strerror(errno);
  }
  std::FILE* file = std::fopen(name.c_str(), "wb");
  if (file == nullptr) return std::strerror(errno);
  const bool written =
      std::fwrite(data.data(), 1, data.size(), file) == data.size();
  const int error = errno;
  if (std::fclose(file) != 0 || !written) {
    return std::strerror(written ? errno : error);
  }
  return "";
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

}  // namespace talvor
