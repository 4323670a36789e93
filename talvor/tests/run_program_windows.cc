// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include <stdexcept>
#include <string_view>

#include "shared/testing/start_windows.h"
#include "shared/text/utf16_windows.h"
#include "talvor/tests/run_program.h"

namespace talvor {

namespace {

// Starts the talvor.exe that lies beside the running test program, in one of two ways. Talvor()
// turns argument words into a Process, which RunTalvor() places in a folder and runs to a
// RunResult. StartAtConsole() instead returns the child's process information, with the child
// reading this process's own console input.
std::runtime_error Failure(std::string_view call) {
  return std::runtime_error(test_support::SystemFailure(call, GetLastError()));
}

}  // namespace

std::wstring TalvorPath() {
  wchar_t own[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, own, MAX_PATH);
  // A path that does not fit is cut and reported as MAX_PATH, so that length counts as failure
  // too.
  if (length == 0 || length == MAX_PATH) throw Failure("GetModuleFileNameW");
  return (std::filesystem::path(own).parent_path() / L"talvor.exe").wstring();
}

Process Talvor(std::vector<std::string> args) {
  Process process;
  process.argv = {std::filesystem::path(TalvorPath()).string()};
  process.argv.insert(process.argv.end(), args.begin(), args.end());
  // As a user types it: the words as they are, an empty one as "".
  std::wstring line = L"talvor";
  for (const std::string& a : args) {
    // No quotes are added around other words: {"PI4", ""} gives `talvor PI4 ""`, while a word with
    // a space in it reads as two.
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
  // This process's console input, as a handle the child inherits.
  HANDLE input = nullptr;
  // TRUE makes only the duplicate inheritable; the original handle keeps its own setting.
  if (!DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_INPUT_HANDLE),
                       GetCurrentProcess(), &input, 0, TRUE,
                       DUPLICATE_SAME_ACCESS)) {
    throw Failure("DuplicateHandle of the console's input");
  }
  PROCESS_INFORMATION process;
  try {
    process = test_support::StartChild(TalvorPath(), command_line,
                                       {input, screen, screen}, 0, nullptr,
                                       folder.wstring().c_str());
  } catch (...) {
    // The duplicate is this function's to close, also when the start throws.
    CloseHandle(input);
    throw;
  }
  CloseHandle(input);
  return process;
}

}  // namespace talvor
