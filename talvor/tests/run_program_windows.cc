// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include <stdexcept>

#include "shared/text/utf16_windows.h"
#include "talvor/tests/run_program.h"

namespace talvor {

std::wstring TalvorPath() {
  wchar_t own[MAX_PATH];
  GetModuleFileNameW(nullptr, own, MAX_PATH);
  return (std::filesystem::path(own).parent_path() / L"talvor.exe").wstring();
}

Process Talvor(std::vector<std::string> args) {
  Process process;
  process.argv = {std::filesystem::path(TalvorPath()).string()};
  process.argv.insert(process.argv.end(), args.begin(), args.end());
  // As a user types it: the words as they are, an empty one as "".
  std::wstring line = L"talvor";
  for (const std::string& a : args) {
    line += a.empty() ? std::wstring(L" \"\"") : L" " + shared::Widen(a);
  }
  process.command_line = line;
  return process;
}

RunResult RunTalvor(const std::filesystem::path& folder, Process process) {
  process.folder = folder;
  return test_support::RunProcess(process);
}

PROCESS_INFORMATION StartAtConsole(const std::filesystem::path& folder,
                                   const std::wstring& command_line,
                                   HANDLE screen) {
  HANDLE input;
  DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_INPUT_HANDLE),
                  GetCurrentProcess(), &input, 0, TRUE, DUPLICATE_SAME_ACCESS);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = screen;
  startup.hStdError = screen;
  std::wstring line = command_line;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(TalvorPath().c_str(), line.data(), nullptr, nullptr, TRUE,
                      0, nullptr, folder.wstring().c_str(), &startup,
                      &process)) {
    throw std::runtime_error("CreateProcessW failed");
  }
  CloseHandle(input);
  return process;
}

}  // namespace talvor
