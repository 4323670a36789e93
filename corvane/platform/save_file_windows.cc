// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include <string>

#include "corvane/platform/save_file.h"
#include "corvane/platform/utf16_windows.h"

namespace corvane {
namespace {

// The system's message for an error code, without its line end.
std::string ErrorText(DWORD error) {
  wchar_t* buffer = nullptr;
  // The system allocates the text and stores its address in buffer, hence the cast and the
  // LocalFree below. On failure the length is 0 and the text stays empty.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring wide(buffer == nullptr ? L"" : buffer, length);
  LocalFree(buffer);
  // "Access is denied.\r\n" becomes "Access is denied", fit to end a longer message.
  while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' ||
                           wide.back() == L' ' || wide.back() == L'.')) {
    wide.pop_back();
  }
  if (wide.empty()) return "error " + std::to_string(error);
  return Narrow(wide);
}

}  // namespace

std::string SaveFile(const std::string& path, std::string_view content) {
  const std::wstring target = Widen(path);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  // INVALID_FILE_ATTRIBUTES has every bit set, so exists must be tested before the directory bit.
  if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return "not a regular file";
  }
  // The temporary file in the target's folder, so the rename never
  // crosses a volume.
  const std::size_t slash = target.find_last_of(L"\\/");
  const std::wstring folder =
      slash == std::wstring::npos ? L"." : target.substr(0, slash + 1);
  wchar_t temporary[MAX_PATH + 16];
  // A unique number of 0 makes the system pick an unused name and create the file, which is why it
  // is opened with TRUNCATE_EXISTING.
  if (GetTempFileNameW(folder.c_str(), L"cor", 0, temporary) == 0) {
    return ErrorText(GetLastError());
  }
  HANDLE file = CreateFileW(temporary, GENERIC_WRITE, 0, nullptr,
                            TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // error keeps the first failure: later steps run only while it is 0.
  DWORD error = file == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  for (std::string_view rest = content; error == 0 && !rest.empty();) {
    DWORD written = 0;
    // At most 1 MiB a call keeps the size within a DWORD; 2.5 MiB takes three full writes.
    const DWORD chunk =
        static_cast<DWORD>(rest.size() > 1u << 20 ? 1u << 20 : rest.size());
    if (!WriteFile(file, rest.data(), chunk, &written, nullptr)) {
      error = GetLastError();
    }
    rest.remove_prefix(written);
  }
  if (error == 0 && !FlushFileBuffers(file)) error = GetLastError();
  // The handle was opened without sharing, so it must be closed before the file can be renamed or
  // deleted.
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  // ReplaceFileW keeps the old file's attributes and security; a new
  // file is moved into place.
  if (error == 0) {
    // ReplaceFileW needs an existing target, so a new file takes the MoveFileExW branch.
    const BOOL replaced =
        exists
            ? ReplaceFileW(target.c_str(), temporary, nullptr,
                           REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
            : MoveFileExW(temporary, target.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!replaced) error = GetLastError();
  }
  if (error != 0) {
    DeleteFileW(temporary);
    return ErrorText(error);
  }
  return "";
}

}  // namespace corvane
