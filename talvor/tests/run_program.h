// SPDX-License-Identifier: GPL-3.0-or-later
// Running the built talvor through the tests' one process runner, the
// same way on every platform, and what a case sets up in the child.
#ifndef TALVOR_TESTS_RUN_PROGRAM_H_
#define TALVOR_TESTS_RUN_PROGRAM_H_

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shared/testing/run_process.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <sys/types.h>
#endif

namespace talvor {

using test_support::Process;
using RunResult = test_support::ProcessResult;

// talvor with these arguments: on Windows the command line
// "talvor ARG...", unless the case sets Process::command_line.
Process Talvor(std::vector<std::string> args = {});

// Runs `process` in `folder`.
RunResult RunTalvor(const std::filesystem::path& folder, Process process);

#ifdef _WIN32
// talvor.exe, built beside the test program.
std::wstring TalvorPath();

// Starts talvor in `folder` at the console this process has, with its
// standard output on `screen`; the caller waits for it and closes it.
PROCESS_INFORMATION StartAtConsole(const std::filesystem::path& folder,
                                   const std::wstring& command_line,
                                   HANDLE screen);
#else
// What a case sets up in the child before talvor starts (Process::set_up).
namespace set_up {
using Step = std::function<void()>;
// Each step in turn.
Step All(std::vector<Step> steps);
Step CloseStandardInput();
Step CloseStandardOutput();
// Standard output goes to this file, made or emptied, or appended to as
// by >>.
Step StandardOutputTo(std::string path, bool append = false);
Step NonBlockingInput();
// Standard output does not block, and its pipe holds one page only.
Step NonBlockingSmallOutput();
// ulimit -f in bytes; with `ignore_signal`, writing past it fails with
// EFBIG instead of killing talvor (SIGXFSZ).
Step FileSizeLimit(rlim_t bytes, bool ignore_signal);
Step Umask(mode_t mask);
// Runs as this user, with its own group and these supplementary ones.
Step AsUser(uid_t user, std::vector<gid_t> groups = {});
// These system calls fail with `error`, as on a file system that lacks
// what they do; everything else runs as usual. The set-up fails (exit
// status 125) where seccomp filters are not allowed.
Step FailCalls(std::vector<int> calls, int error);
// The process is killed (SIGSYS) when it first makes one of these system
// calls, before the call does anything: a kill at an exact point of a
// run.
Step KillAtCall(std::vector<int> calls);
}  // namespace set_up

// Where a case needs a user without privileges: as root, `nobody`, with
// its own copy of talvor (the build folder may be closed to it); for any
// other user, that user. `folder` is theirs.
struct UserFolder {
  std::filesystem::path folder;
  std::string binary = TALVOR_BINARY;
  std::optional<uid_t> user;  // set when the run must switch to it
  uid_t uid = 0;
  gid_t gid = 0;
  std::string unavailable;  // why there is no such user here, if so
};
UserFolder MakeUserFolder(const std::filesystem::path& top);
#endif

}  // namespace talvor

#endif  // TALVOR_TESTS_RUN_PROGRAM_H_
