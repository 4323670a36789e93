// SPDX-License-Identifier: GPL-3.0-or-later
// corvane.com and corvane.exe with --print, run as Windows runs them, with
// standard output and standard error in pipes: the same command lines and
// the same bytes as on Linux, CR LF kept as it is.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <tuple>
#include <vector>

#include "corvane/tests/print_cases.h"
#include "shared/testing/run_process.h"
#include "shared/text/utf16_windows.h"

namespace corvane {
namespace {

// The programs lie beside the test, or in CORVANE_PROGRAM_DIR when set (the
// unpacked zip).
std::wstring ProgramFolder() {
  wchar_t folder[MAX_PATH];
  const DWORD length =
      GetEnvironmentVariableW(L"CORVANE_PROGRAM_DIR", folder, MAX_PATH);
  if (length > 0 && length < MAX_PATH) return std::wstring(folder) + L"\\";
  GetModuleFileNameW(nullptr, folder, MAX_PATH);
  std::wstring path(folder);
  return path.substr(0, path.find_last_of(L"\\/") + 1);
}

// One argument as the C runtime's command-line parser reads it back:
// quoted when it is empty or holds a blank, backslashes before a quote
// doubled.
std::wstring Quote(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) {
    return shared::Widen(arg);
  }
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, '\\');
  return shared::Widen(quoted + "\"");
}

struct Output {
  std::string out;
  std::string err;
  int status = -1;
};

Output RunProgram(const std::wstring& program,
                  const std::vector<std::string>& args) {
  const std::wstring path = ProgramFolder() + program;
  test_support::Process process;
  process.argv = {shared::Narrow(path)};
  std::wstring command_line = L"\"" + path + L"\"";
  for (const std::string& arg : args) command_line += L" " + Quote(arg);
  process.command_line = command_line;
  process.input_closed = true;
  const test_support::ProcessResult result = test_support::RunProcess(process);
  EXPECT_FALSE(result.timed_out);
  return {result.output, result.errors, result.exit_status};
}

class WindowsPrintTest
    : public testing::TestWithParam<std::tuple<PrintCase, const wchar_t*>> {};

TEST_P(WindowsPrintTest, WritesExactlyWhatLinuxWrites) {
  const auto& [c, program] = GetParam();
  const Output output = RunProgram(program, c.args);
  if (c.out) {
    EXPECT_EQ(output.out, *c.out);
  }
  EXPECT_EQ(output.err, c.err);
  EXPECT_EQ(output.status, c.status);
}

std::vector<PrintCase> AllCases() {
  std::vector<PrintCase> cases = ExitStatusCases();
  for (auto more : {ListValueCases(), UsageErrorCases()}) {
    cases.insert(cases.end(), more.begin(), more.end());
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(CommandLines, WindowsPrintTest,
                         testing::Combine(testing::ValuesIn(AllCases()),
                                          testing::Values(L"corvane.com",
                                                          L"corvane.exe")),
                         [](const auto& info) {
                           const std::wstring program = std::get<1>(info.param);
                           return std::string(std::get<0>(info.param).name) +
                                  (program == L"corvane.com" ? "_com" : "_exe");
                         });

// --output FILE, the way round PowerShell's > (which writes UTF-16): the
// same bytes as standard output, the old file replaced in one step, and a
// failed run leaving it as it was.
TEST(WindowsOutputFileTest, WritesTheFormatToTheFile) {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  const std::wstring wide = std::wstring(folder) + L"corvane_output_" +
                            std::to_wstring(GetCurrentProcessId()) + L".inc";
  const std::string path(wide.begin(), wide.end());  // the path is ASCII
  const auto read = [&wide] {
    std::string content;
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::string("(missing)");
    content.resize(GetFileSize(file, nullptr));
    DWORD got = 0;
    ReadFile(file, content.data(), static_cast<DWORD>(content.size()), &got,
             nullptr);
    CloseHandle(file);
    content.resize(got);
    return content;
  };
  const std::vector<std::string> args = {"--print", "--fref", "300", "--format",
                                         "asm"};
  const Output expected = RunProgram(L"corvane.com", args);
  for (int round = 0; round < 2; ++round) {  // made, then replaced
    std::vector<std::string> with_file = args;
    with_file.insert(with_file.end(), {"--output", path});
    const Output output = RunProgram(L"corvane.com", with_file);
    EXPECT_EQ(output.status, 0) << output.err;
    EXPECT_EQ(output.out, "");
    EXPECT_EQ(output.err, expected.err);
    EXPECT_EQ(read(), expected.out);
  }
  const Output failed = RunProgram(
      L"corvane.com", {"--print", "--config", "reverse", "--output", path});
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(read(), expected.out);
  DeleteFileW(wide.c_str());
}

// A folder that is not there is said so, in talvor's words and Linux's,
// with either separator and with a trailing backslash (corvane.exe used
// to say "not a regular file" to that).
TEST(WindowsOutputFileTest, SaysThatTheFolderDoesNotExist) {
  for (const std::string name :
       {"gone\\tones.inc", "gone/tones.inc", "gone\\"}) {
    const Output output = RunProgram(
        L"corvane.com", {"--print", "--fref", "300", "--output", name});
    EXPECT_EQ(output.status, 1) << name;
    EXPECT_EQ(output.err, "corvane: cannot write " + name +
                              ": the folder gone does not exist\n");
  }
}

}  // namespace
}  // namespace corvane
