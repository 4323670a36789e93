// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>
// windows.h names its own ReplaceFileA and ReplaceFileW so; ours is meant.
#undef ReplaceFile

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "talvor/platform/replace_file.h"
#include "talvor/platform/windows_errors.h"

namespace talvor {
namespace {

int WriteFully(HANDLE file, std::string_view data) {
  while (!data.empty()) {
    DWORD written = 0;
    if (!WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written,
                   nullptr)) {
      return ErrnoOf(GetLastError());
    }
    data.remove_prefix(written);
  }
  return 0;
}

}  // namespace

// A beacon would transmit whatever the file holds, so it is never truncated
// in place: the new content goes to a temporary file in the target's own
// folder (so that the move never crosses drives, and the new file is made
// where it will live), reaches the disk, and only then replaces the old
// file in one move. Not every file system refuses to replace a read-only
// file, hence the check.
namespace {

int Replace(const std::string& name, std::string_view data) {
  DWORD attributes = GetFileAttributesA(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return EACCES;
  }
  std::string folder = std::filesystem::path(name).parent_path().string();
  if (folder.empty()) folder = ".";
  char temporary[MAX_PATH];
  if (GetTempFileNameA(folder.c_str(), "PI4", 0, temporary) == 0) {
    return ErrnoOf(GetLastError());
  }
  HANDLE file = CreateFileA(temporary, GENERIC_WRITE, 0, nullptr,
                            TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  int error = 0;
  if (file == INVALID_HANDLE_VALUE) {
    error = ErrnoOf(GetLastError());
  } else {
    error = WriteFully(file, data);
    if (error == 0 && !FlushFileBuffers(file)) error = ErrnoOf(GetLastError());
    if (!CloseHandle(file) && error == 0) error = ErrnoOf(GetLastError());
  }
  if (error == 0 &&
      !MoveFileExA(temporary, name.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = ErrnoOf(GetLastError());
  }
  if (error != 0) DeleteFileA(temporary);
  return error;
}

}  // namespace

std::string ReplaceFile(const std::string& name, std::string_view data) {
  int error = Replace(name, data);
  return error == 0 ? "" : std::strerror(error);
}

// Windows has no names for a process's own streams that a path could
// reach.
int StandardStreamNamed(const std::string&) { return -1; }

// A file is never written in place here, so none is left unfinished.
bool LeftUnfinished(const std::string&) { return false; }

}  // namespace talvor
