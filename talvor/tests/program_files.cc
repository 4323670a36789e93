// SPDX-License-Identifier: GPL-3.0-or-later
#include "talvor/tests/program_files.h"

#include <algorithm>
#include <random>
#include <stdexcept>

namespace talvor {

TempFolder::TempFolder() {
  std::random_device random;
  std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    path = base / ("talvor-test-" + std::to_string(random()));
    // create_directory returns false when the folder already exists, so one left by another run is
    // not reused and the next number is tried.
    if (std::filesystem::create_directory(path)) return;
  }
  throw std::runtime_error("no temporary folder");
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(path, ignored)) {
    // Removing an entry needs write and search permission on its folder, so the owner's rights
    // come back before remove_all; nofollow keeps a symbolic link from changing its target.
    std::filesystem::permissions(entry.path(),
                                 std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add |
                                     std::filesystem::perm_options::nofollow,
                                 ignored);
  }
  // The walk above yields the entries but not the folder itself.
  std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path, ignored);
}

std::vector<std::string> ListFolder(const std::filesystem::path& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no set order; sorting lets callers compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace talvor
