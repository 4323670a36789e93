// SPDX-License-Identifier: GPL-3.0-or-later
// A test's files read and written whole, and on Linux what a case checks
// of a file itself, without following a link.
#ifndef SHARED_TESTING_FILES_H_
#define SHARED_TESTING_FILES_H_

#include <filesystem>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace test_support {

// The whole file, or "" when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

// Makes the file, or replaces what it holds, with `content`.
void WriteFile(const std::filesystem::path& path, const std::string& content);

#ifndef _WIN32
// The file's extended attribute `name`; "" when it has none.
std::string Attribute(const std::filesystem::path& path, const char* name);

// The file's lstat; all zero when there is no such file.
struct stat Stat(const std::filesystem::path& path);
#endif

}  // namespace test_support

#endif  // SHARED_TESTING_FILES_H_
