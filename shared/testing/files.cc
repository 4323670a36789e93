// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared/testing/files.h"

#include <fstream>
#include <iterator>

#ifndef _WIN32
#include <sys/xattr.h>
#endif

namespace test_support {

// Whole files pass through binary streams, so a "\r\n" is neither translated on reading nor on
// writing, and the readers turn a failure into an empty or zeroed result.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const std::filesystem::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

#ifndef _WIN32
std::string Attribute(const std::filesystem::path& path, const char* name) {
  char value[4096];
  // A value longer than 4096 bytes makes the call fail, so it too reads as "".
  const ssize_t size = lgetxattr(path.c_str(), name, value, sizeof value);
  return size < 0 ? "" : std::string(value, static_cast<std::size_t>(size));
}

struct stat Stat(const std::filesystem::path& path) {
  struct stat info = {};
  lstat(path.c_str(), &info);
  return info;
}
#endif

}  // namespace test_support
