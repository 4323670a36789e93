// SPDX-License-Identifier: GPL-3.0-or-later
// Files and folders for the program tests of every platform.
#ifndef TALVOR_TESTS_PROGRAM_FILES_H_
#define TALVOR_TESTS_PROGRAM_FILES_H_

#include <filesystem>
#include <string>
#include <vector>

#include "shared/testing/files.h"

namespace talvor {

// A fresh folder under the temporary folder, removed with everything in
// it (read-only entries included).
struct TempFolder {
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::filesystem::path path;
};

using test_support::ReadFile;
using test_support::WriteFile;
// The names in a folder, sorted.
std::vector<std::string> ListFolder(const std::filesystem::path& path);

}  // namespace talvor

#endif  // TALVOR_TESTS_PROGRAM_FILES_H_
