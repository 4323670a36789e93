#include "tests/run_program_windows.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace talvor {
namespace {

constexpr DWORD kRunLimitMs = 10000;

HANDLE Inheritable(HANDLE handle) {
  SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  return handle;
}

PROCESS_INFORMATION Start(const std::wstring& folder,
                          const std::wstring& command_line, HANDLE input,
                          HANDLE output) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = output;
  std::wstring line = command_line;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(TalvorPath().c_str(), line.data(), nullptr, nullptr, TRUE,
                      0, nullptr, folder.c_str(), &startup, &process)) {
    throw std::runtime_error("CreateProcessW failed");
  }
  return process;
}

}  // namespace

TempFolder::TempFolder() {
  static int serial = 0;
  std::filesystem::path base = std::filesystem::temp_directory_path();
  do {
    path = (base / ("talvor-" + std::to_string(GetCurrentProcessId()) + "-" +
                    std::to_string(++serial)))
               .wstring();
  } while (!CreateDirectoryW(path.c_str(), nullptr));
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(path, ignored)) {
    SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  std::filesystem::remove_all(path, ignored);
}

std::string ReadFile(const std::wstring& path) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

void WriteFile(const std::wstring& path, const std::string& content) {
  std::ofstream(std::filesystem::path(path), std::ios::binary) << content;
}

std::vector<std::wstring> ListFolder(const std::wstring& path) {
  std::vector<std::wstring> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    names.push_back(entry.path().filename().wstring());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::wstring TalvorPath() {
  wchar_t own[MAX_PATH];
  GetModuleFileNameW(nullptr, own, MAX_PATH);
  return (std::filesystem::path(own).parent_path() / L"talvor.exe").wstring();
}

RunResult RunTalvor(const std::wstring& folder, const RunOptions& options) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE output_read, output_write;
  if (!CreatePipe(&output_read, &output_write, &inherit, 0)) {
    throw std::runtime_error("CreatePipe failed");
  }
  SetHandleInformation(output_read, HANDLE_FLAG_INHERIT, 0);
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
      Start(folder, options.command_line, input, output_write);
  CloseHandle(output_write);
  if (input != nullptr) CloseHandle(input);
  if (input_write != nullptr) {
    DWORD written;
    ::WriteFile(input_write, options.input->data(),
                static_cast<DWORD>(options.input->size()), &written, nullptr);
    CloseHandle(input_write);
  }

  RunResult result;
  auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kRunLimitMs);
  for (;;) {
    DWORD available = 0;
    if (!PeekNamedPipe(output_read, nullptr, 0, nullptr, &available, nullptr)) {
      break;  // the program has closed its end and all is read
    }
    if (available > 0) {
      std::string chunk(available, '\0');
      DWORD count = 0;
      ::ReadFile(output_read, chunk.data(), available, &count, nullptr);
      result.output.append(chunk, 0, count);
    } else if (std::chrono::steady_clock::now() > deadline) {
      TerminateProcess(process.hProcess, 99);
      result.timed_out = true;
      break;
    } else {
      Sleep(5);
    }
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status;
  GetExitCodeProcess(process.hProcess, &status);
  if (!result.timed_out) result.exit_status = static_cast<int>(status);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  CloseHandle(output_read);
  return result;
}

PROCESS_INFORMATION StartAtConsole(const std::wstring& folder,
                                   const std::wstring& command_line,
                                   HANDLE screen) {
  HANDLE input;
  DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_INPUT_HANDLE),
                  GetCurrentProcess(), &input, 0, TRUE, DUPLICATE_SAME_ACCESS);
  PROCESS_INFORMATION process = Start(folder, command_line, input, screen);
  CloseHandle(input);
  return process;
}

}  // namespace talvor
