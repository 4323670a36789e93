// SPDX-License-Identifier: GPL-3.0-or-later
// corvane for Windows. The same source makes two programs: corvane.exe,
// a window program that opens no console when started from Explorer, and
// corvane.com, a console program, which cmd.exe and PowerShell run first
// when "corvane" is typed, so that `corvane --print` writes to the console
// and the prompt comes back only after the output.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "corvane/print/print.h"
#include "corvane/win32/control_windows.h"
#include "corvane/win32/main_form.h"

namespace {

// The command line in UTF-8, the encoding of the form's texts.
std::vector<std::string> Arguments(int count, wchar_t** wide) {
  std::vector<std::string> arguments;
  for (int k = 0; k < count; ++k) arguments.push_back(shared::Narrow(wide[k]));
  return arguments;
}

// Text output as the Linux program writes it: the listing's CR LF stays
// CR LF instead of becoming CR CR LF, and other lines end in LF alone.
// corvane.exe started from a console without redirection has no output
// of its own; it borrows the console it was started from.
void PrepareOutput() {
  const auto usable = [](DWORD which) {
    HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
  };
  const bool has_output = usable(STD_OUTPUT_HANDLE);
  const bool has_error = usable(STD_ERROR_HANDLE);
  if ((!has_output || !has_error) && AttachConsole(ATTACH_PARENT_PROCESS)) {
    if (!has_output) std::freopen("CONOUT$", "w", stdout);
    if (!has_error) std::freopen("CONOUT$", "w", stderr);
  }
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

}  // namespace

// wmain, with -municode: the C runtime splits the command line, as
// CommandLineToArgvW would without loading shell32.
int wmain(int wide_argc, wchar_t** wide_argv) {
  std::vector<std::string> arguments = Arguments(wide_argc, wide_argv);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(arguments.size());

  if (!corvane::OpensWindow(argc, argv.data())) {
    PrepareOutput();
    return corvane::PrintMain(argc, argv.data());
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  GetStartupInfoW(&startup);
  const int show = (startup.dwFlags & STARTF_USESHOWWINDOW) != 0
                       ? startup.wShowWindow
                       : SW_SHOWDEFAULT;
  return corvane::WindowMain(GetModuleHandleW(nullptr), show);
}
