// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "tests/run_program.h"

namespace talvor {
namespace {

constexpr DWORD kRunLimitMs = 10000;

HANDLE Inheritable(HANDLE handle) {
  SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  return handle;
}

std::wstring Widen(const std::string& utf8) {
  if (utf8.empty()) return {};
  int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(),
                                 static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                      wide.data(), size);
  return wide;
}

std::wstring CommandLine(const RunOptions& options) {
  if (options.command_line) return *options.command_line;
  std::wstring line = L"talvor";
  for (const std::string& a : options.args) line += L" " + Widen(a);
  return line;
}

PROCESS_INFORMATION Start(const std::filesystem::path& folder,
                          const std::wstring& command_line, HANDLE input,
                          HANDLE output, HANDLE errors) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = errors;
  std::wstring line = command_line;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(TalvorPath().c_str(), line.data(), nullptr, nullptr, TRUE,
                      0, nullptr, folder.wstring().c_str(), &startup,
                      &process)) {
    throw std::runtime_error("CreateProcessW failed");
  }
  return process;
}

// Appends what the pipe holds now; false once its writer has gone and
// all is read.
bool ReadPending(HANDLE pipe, std::string& text) {
  DWORD available = 0;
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

std::wstring TalvorPath() {
  wchar_t own[MAX_PATH];
  GetModuleFileNameW(nullptr, own, MAX_PATH);
  return (std::filesystem::path(own).parent_path() / L"talvor.exe").wstring();
}

RunResult RunTalvor(const std::filesystem::path& folder,
                    const RunOptions& options) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE output_read, output_write, errors_read, errors_write;
  if (!CreatePipe(&output_read, &output_write, &inherit, 0) ||
      !CreatePipe(&errors_read, &errors_write, &inherit, 0)) {
    throw std::runtime_error("CreatePipe failed");
  }
  SetHandleInformation(output_read, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(errors_read, HANDLE_FLAG_INHERIT, 0);
  HANDLE input = nullptr, input_write = nullptr;
  if (options.input) {
    if (!CreatePipe(&input, &input_write, &inherit, 0)) {
      throw std::runtime_error("CreatePipe failed");
    }
    SetHandleInformation(input_write, HANDLE_FLAG_INHERIT, 0);
  } else if (!options.input_closed) {
    input = Inheritable(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ,
                                    &inherit, OPEN_EXISTING, 0, nullptr));
  }
  PROCESS_INFORMATION process =
      Start(folder, CommandLine(options), input, output_write, errors_write);
  CloseHandle(output_write);
  CloseHandle(errors_write);
  if (input != nullptr) CloseHandle(input);
  std::thread feeder;
  if (input_write != nullptr) {
    feeder = std::thread([&options, input_write] {
      Sleep(static_cast<DWORD>(options.input_delay_ms));
      std::string_view rest = *options.input;
      while (!rest.empty()) {
        DWORD written = 0;
        if (!::WriteFile(input_write, rest.data(),
                         static_cast<DWORD>(rest.size()), &written, nullptr)) {
          break;
        }
        rest.remove_prefix(written);
      }
      CloseHandle(input_write);
    });
  }

  RunResult result;
  auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kRunLimitMs);
  bool output_open = true, errors_open = true;
  while (output_open || errors_open) {
    size_t before = result.output.size() + result.errors.size();
    if (output_open) output_open = ReadPending(output_read, result.output);
    if (errors_open) errors_open = ReadPending(errors_read, result.errors);
    if (result.output.size() + result.errors.size() > before) continue;
    if (std::chrono::steady_clock::now() > deadline) {
      TerminateProcess(process.hProcess, 99);
      result.timed_out = true;
      break;
    }
    Sleep(5);
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  if (feeder.joinable()) feeder.join();
  DWORD status;
  GetExitCodeProcess(process.hProcess, &status);
  if (!result.timed_out) result.exit_status = static_cast<int>(status);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  CloseHandle(output_read);
  CloseHandle(errors_read);
  return result;
}

PROCESS_INFORMATION StartAtConsole(const std::filesystem::path& folder,
                                   const std::wstring& command_line,
                                   HANDLE screen) {
  HANDLE input;
  DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_INPUT_HANDLE),
                  GetCurrentProcess(), &input, 0, TRUE, DUPLICATE_SAME_ACCESS);
  PROCESS_INFORMATION process =
      Start(folder, command_line, input, screen, screen);
  CloseHandle(input);
  return process;
}

}  // namespace talvor
