// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

#include "shared/testing/run_process.h"
#include "shared/testing/start_windows.h"
#include "shared/text/utf16_windows.h"

namespace test_support {

// Runs a program as a child process and gathers what it writes, its exit code and whether it ran
// past its deadline. RunProcess makes the pipes, builds the command line and environment block,
// starts the child through StartChild and then closes its own copies of the child's handles. One
// loop polls both output pipes while a second thread writes the input, released by a shared flag.
// Failures to make a pipe or start the child become a std::runtime_error worded by SystemFailure.
std::string SystemFailure(std::string_view call, unsigned long error) {
  const std::string failure =
      std::string(call) + " failed with error " + std::to_string(error);
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address through this
  // argument, hence the cast and the LocalFree below. No arguments are passed, so inserts such as
  // %1 must stay unexpanded. If the call fails, length is 0 and the words come out empty.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string words = shared::Narrow(std::wstring_view(text, length));
  LocalFree(text);
  // System messages usually end in a full stop and a line break, which would split the one-line
  // failure. If nothing else is there, npos + 1 is 0 and the whole string goes.
  words.erase(words.find_last_not_of(" .\r\n") + 1);
  return words.empty() ? failure : failure + " (" + words + ")";
}

PROCESS_INFORMATION StartChild(const std::wstring& program,
                               std::wstring command_line,
                               const StandardHandles& handles, DWORD flags,
                               wchar_t* environment, const wchar_t* folder) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = handles.input;
  startup.hStdOutput = handles.output;
  startup.hStdError = handles.errors;
  constexpr int kStarts = 5;
  DWORD failure = 0;
  for (int start = 0; start < kStarts; ++start) {
    // CreateProcessW may change the command line it is given.
    std::wstring line = command_line;
    PROCESS_INFORMATION child = {};
    // TRUE lets the child inherit the inheritable handles of this process, not just the three in
    // `startup`, so an end meant to stay here needs that flag cleared first, as OpenPipe does. The
    // caller must close both handles in the returned child.
    if (CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                       flags, environment, folder, &startup, &child)) {
      return child;
    }
    failure = GetLastError();
    if (failure != ERROR_INTERNAL_ERROR) break;
  }
  throw std::runtime_error(
      SystemFailure("CreateProcessW of " + shared::Narrow(program), failure));
}

namespace {

using Clock = std::chrono::steady_clock;

std::wstring CommandLine(const Process& process) {
  if (process.command_line) return *process.command_line;
  std::wstring line = L"\"" + shared::Widen(process.argv[0]) + L"\"";
  for (size_t k = 1; k < process.argv.size(); ++k) {
    line += L" " + shared::Widen(process.argv[k]);
  }
  return line;
}

// The environment block: this process's, changed as asked; empty for
// "inherit it unchanged".
std::wstring Environment(const Process& process) {
  if (process.environment.empty()) return {};
  std::map<std::wstring, std::wstring> variables;
  wchar_t* own = GetEnvironmentStringsW();
  for (const wchar_t* at = own; *at != L'\0'; at += wcslen(at) + 1) {
    std::wstring entry = at;
    // The search starts at 1 because Windows keeps entries whose name itself begins with '='. In
    // "=C:=C:\dir" it finds index 3, so the name is "=C:" and the value "C:\dir".
    size_t equals = entry.find(L'=', 1);
    if (equals == std::wstring::npos) continue;
    variables[entry.substr(0, equals)] = entry.substr(equals + 1);
  }
  FreeEnvironmentStringsW(own);
  for (const auto& [name, value] : process.environment) {
    if (value) {
      variables[shared::Widen(name)] = shared::Widen(*value);
    } else {
      variables.erase(shared::Widen(name));
    }
  }
  std::wstring block;
  for (const auto& [name, value] : variables) {
    block += name + L"=" + value + L'\0';
  }
  // Every entry carries its own NUL and one more ends the block: A=1 and B=2 give "A=1\0B=2\0\0".
  return block + L'\0';
}

// A pipe that the child inherits but for the end this process keeps, its
// read end with `keep_read`, else its write end.
void OpenPipe(HANDLE& read, HANDLE& write, bool keep_read) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  if (!CreatePipe(&read, &write, &inherit, 0)) {
    throw std::runtime_error(SystemFailure("CreatePipe", GetLastError()));
  }
  // A child that inherited the write end of its own input pipe would never see that input end.
  if (!SetHandleInformation(keep_read ? read : write, HANDLE_FLAG_INHERIT, 0)) {
    throw std::runtime_error(
        SystemFailure("SetHandleInformation", GetLastError()));
  }
}

// Appends what the pipe holds now; false once its writer has gone and
// all is read.
bool ReadPending(HANDLE pipe, std::string& text) {
  DWORD available = 0;
  // The peek keeps the read below from blocking, since ReadFile is asked for no more than is
  // already there. With no writer left and the pipe empty, the peek fails, which marks the end of
  // the stream.
  if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) {
    return false;
  }
  if (available > 0) {
    std::string chunk(available, '\0');
    DWORD count = 0;
    ::ReadFile(pipe, chunk.data(), available, &count, nullptr);
    text.append(chunk, 0, count);
  }
  return true;
}

}  // namespace

ProcessResult RunProcess(const Process& process) {
  if (process.argv.empty()) throw std::invalid_argument("no program");
  HANDLE output_read, output_write, errors_read, errors_write;
  OpenPipe(output_read, output_write, /*keep_read=*/true);
  OpenPipe(errors_read, errors_write, /*keep_read=*/true);
  HANDLE input = nullptr, input_write = nullptr;
  if (process.input) {
    OpenPipe(input, input_write, /*keep_read=*/false);
  } else if (!process.input_closed) {
    // The null device's handle must be inheritable, as the pipes' are. With input_closed set,
    // `input` stays nullptr and the child is given no handle.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ, &inherit,
                        OPEN_EXISTING, 0, nullptr);
    if (input == INVALID_HANDLE_VALUE) {
      throw std::runtime_error(
          SystemFailure("CreateFileW of NUL", GetLastError()));
    }
  }

  std::wstring environment = Environment(process);
  std::wstring folder = process.folder.wstring();
  const auto start = Clock::now();
  PROCESS_INFORMATION child = StartChild(
      shared::Widen(process.argv[0]), CommandLine(process),
      {input, output_write, errors_write}, CREATE_UNICODE_ENVIRONMENT,
      environment.empty() ? nullptr : environment.data(),
      folder.empty() ? nullptr : folder.c_str());
  // An open write end here would keep ReadPending from ever reporting the end, and an open read
  // end of the input would leave the feeder blocked once the child has gone.
  CloseHandle(output_write);
  CloseHandle(errors_write);
  if (input != nullptr) CloseHandle(input);

  // From a thread of its own, since a pipe here cannot be written without
  // blocking; it starts once the output asks for it.
  std::atomic<bool> feed{false};
  std::thread feeder;
  if (input_write != nullptr) {
    feeder = std::thread([&process, &feed, input_write] {
      while (!feed) Sleep(1);
      std::string_view rest = *process.input;
      while (!rest.empty()) {
        DWORD written = 0;
        if (!::WriteFile(input_write, rest.data(),
                         static_cast<DWORD>(rest.size()), &written, nullptr)) {
          break;
        }
        rest.remove_prefix(written);
      }
      // Closing the only write end is how the child learns that its input is over.
      CloseHandle(input_write);
    });
  }

  ProcessResult result;
  const auto deadline = start + process.deadline;
  bool output_open = true, errors_open = true;
  while (output_open || errors_open) {
    if (!feed && (!process.input_when || process.input_when(result.output))) {
      feed = true;
    }
    size_t before = result.output.size() + result.errors.size();
    if (output_open) output_open = ReadPending(output_read, result.output);
    if (errors_open) errors_open = ReadPending(errors_read, result.errors);
    // New output starts another pass at once, so a busy child is drained without the sleep and
    // input_when soon sees what arrived.
    if (result.output.size() + result.errors.size() > before) continue;
    if (Clock::now() > deadline) {
      TerminateProcess(child.hProcess, 99);
      result.timed_out = true;
      break;
    }
    Sleep(2);
  }
  WaitForSingleObject(child.hProcess, INFINITE);
  // Releases a feeder whose condition was never met, which would otherwise wait for ever and block
  // the join. With no reader left its write fails and it closes the pipe.
  feed = true;
  if (feeder.joinable()) feeder.join();
  DWORD status = 0;
  GetExitCodeProcess(child.hProcess, &status);
  // After a timeout exit_status keeps its -1 and does not show the 99 given to TerminateProcess.
  if (!result.timed_out) result.exit_status = static_cast<int>(status);
  CloseHandle(child.hProcess);
  CloseHandle(child.hThread);
  CloseHandle(output_read);
  CloseHandle(errors_read);
  return result;
}

}  // namespace test_support
