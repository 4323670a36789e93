// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include <cstring>
#include <string>
#include <string_view>

#include "shared/safe_file/safe_file.h"
#include "shared/safe_file/windows_errors.h"
#include "shared/text/utf16_windows.h"

namespace safe_file {
namespace {

int WriteFully(HANDLE file, std::string_view data) {
  while (!data.empty()) {
    DWORD written = 0;
    const DWORD chunk =
        static_cast<DWORD>(data.size() > 1u << 20 ? 1u << 20 : data.size());
    if (!WriteFile(file, data.data(), chunk, &written, nullptr)) {
      return ErrnoOf(GetLastError());
    }
    if (written == 0) return EIO;
    data.remove_prefix(written);
  }
  return 0;
}

// The folder part of `name`, with its last separator ("out\"), or "." for
// none; T is std::string or std::wstring.
template <typename T>
T FolderOf(const T& name, bool with_separator) {
  const typename T::value_type separators[] = {'\\', '/', 0};
  const size_t slash = name.find_last_of(separators);
  if (slash == T::npos) return T(1, '.');
  return name.substr(0, slash == 0 || with_separator ? slash + 1 : slash);
}

bool IsFolder(const std::wstring& name) {
  const DWORD attributes = GetFileAttributesW(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The content to a temporary file in the target's own folder (so that
// the move never crosses drives, and the new file is made where it will
// live), on the disk, then in place of the old file in one move:
// ReplaceFileW keeps the old file's attributes and security, a new file
// is moved in.
int Replace(const std::wstring& name, bool exists, std::string_view data) {
  // ReplaceFileW takes full paths only (Wine says "not a directory" to a
  // bare name).
  wchar_t full[MAX_PATH + 16];
  const DWORD length = GetFullPathNameW(name.c_str(), MAX_PATH + 16, full,
                                        nullptr);
  if (length == 0 || length >= MAX_PATH + 16) return ENAMETOOLONG;
  const std::wstring target(full, length);
  wchar_t temporary[MAX_PATH + 16];
  if (GetTempFileNameW(FolderOf(target, true).c_str(), L"PI4", 0,
                       temporary) == 0) {
    return ErrnoOf(GetLastError());
  }
  HANDLE file = CreateFileW(temporary, GENERIC_WRITE, 0, nullptr,
                            TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  int error = 0;
  if (file == INVALID_HANDLE_VALUE) {
    error = ErrnoOf(GetLastError());
  } else {
    error = WriteFully(file, data);
    if (error == 0 && !FlushFileBuffers(file)) error = ErrnoOf(GetLastError());
    if (!CloseHandle(file) && error == 0) error = ErrnoOf(GetLastError());
  }
  if (error == 0) {
    const BOOL replaced =
        exists ? ReplaceFileW(target.c_str(), temporary, nullptr,
                              REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
               : MoveFileExW(temporary, target.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!replaced) error = ErrnoOf(GetLastError());
  }
  if (error != 0) DeleteFileW(temporary);
  return error;
}

}  // namespace

// A beacon would transmit whatever the file holds, so it is never
// truncated in place. A folder, a read-only file and a folder that is not
// there are said before anything is made, in the words of the POSIX
// build.
std::string SaveFile(const std::string& name, std::string_view data) {
  const std::wstring target = shared::Widen(name);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return "it is not a regular file";
  }
  if (exists && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return std::strerror(EACCES);
  }
  if (!exists && !IsFolder(FolderOf(target, true))) {
    return "the folder " + FolderOf(name, false) + " does not exist";
  }
  const int error = Replace(target, exists, data);
  return error == 0 ? "" : std::strerror(error);
}

std::string WriteStream(int fd, std::string_view data) {
  HANDLE stream = GetStdHandle(fd == 2 ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  const int error = WriteFully(stream, data);
  return error == 0 ? "" : std::strerror(error);
}

// Windows has no names for a process's own streams that a path could
// reach.
int StandardStreamNamed(const std::string&) { return -1; }

// A file is never written in place here, so none is left unfinished.
bool LeftUnfinished(const std::string&) { return false; }

bool SameFile(const std::string& a, const std::string& b) {
  auto identify = [](const std::string& name,
                     BY_HANDLE_FILE_INFORMATION& info) {
    HANDLE file =
        name == "-"
            ? GetStdHandle(STD_INPUT_HANDLE)
            : CreateFileW(
                  shared::Widen(name).c_str(), 0,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool known = GetFileInformationByHandle(file, &info) != 0;
    if (name != "-") CloseHandle(file);
    return known;
  };
  BY_HANDLE_FILE_INFORMATION first, second;
  return identify(a, first) && identify(b, second) &&
         first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

}  // namespace safe_file
