#ifndef TALVOR_TESTS_RUN_PROGRAM_WINDOWS_H_
#define TALVOR_TESTS_RUN_PROGRAM_WINDOWS_H_

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/pi4_test_example.h"

namespace talvor {

// A fresh folder under the temporary folder, removed with everything in it.
struct TempFolder {
  TempFolder();
  ~TempFolder();
  std::wstring path;
};

std::string ReadFile(const std::wstring& path);
void WriteFile(const std::wstring& path, const std::string& content);
std::vector<std::wstring> ListFolder(const std::wstring& path);

// talvor.exe, built beside the test program.
std::wstring TalvorPath();

struct RunOptions {
  // Handed over as it is: the program name in it need not be the path.
  std::wstring command_line = L"talvor";
  std::optional<std::string> input;  // NUL when absent
  bool input_closed = false;         // no standard input handle at all
};

struct RunResult {
  std::string output;
  int exit_status = -1;
  bool timed_out = false;
};

// Runs talvor in `folder` with its output in a pipe; ends it after ten
// seconds, which a run that never waits for a key must not need.
RunResult RunTalvor(const std::wstring& folder, const RunOptions& options);

// Starts talvor in `folder` at the console this process has, with its
// standard output on `screen`; the caller waits for it and closes it.
PROCESS_INFORMATION StartAtConsole(const std::wstring& folder,
                                   const std::wstring& command_line,
                                   HANDLE screen);

}  // namespace talvor

#endif  // TALVOR_TESTS_RUN_PROGRAM_WINDOWS_H_
