// SPDX-License-Identifier: GPL-3.0-or-later
// Running the built talvor, the same way on every platform: in a folder,
// with its standard streams in pipes, for at most ten seconds.
#ifndef TALVOR_TESTS_RUN_PROGRAM_H_
#define TALVOR_TESTS_RUN_PROGRAM_H_

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <sys/types.h>
#endif

namespace talvor {

struct RunOptions {
  // The arguments after the program name; on Windows they make the
  // command line "talvor ARG...", unless `command_line` is given.
  std::vector<std::string> args;
  std::optional<std::string> input;  // the null device when absent
  bool input_closed = false;         // no standard input at all
  int input_delay_ms = 0;            // the input comes this much later
#ifdef _WIN32
  // Handed over as it is: the program name in it need not be the path.
  std::optional<std::wstring> command_line;
#else
  std::string binary = TALVOR_BINARY;
  bool output_closed = false;              // no standard output at all (>&-)
  std::optional<std::string> output_file;  // standard output goes here
  bool input_nonblocking = false;          // standard input set O_NONBLOCK
  bool no_file_space = false;              // ulimit -f 0, SIGXFSZ ignored
  // ulimit -f in bytes with SIGXFSZ left alone: writing past it kills
  // talvor in the middle of the write.
  std::optional<rlim_t> file_size_limit;
  std::optional<mode_t> umask;
  // Run as this user, with its own group and these supplementary ones.
  std::optional<uid_t> user;
  std::vector<gid_t> groups;
  // Environment variables to set; an absent value removes the variable.
  std::map<std::string, std::optional<std::string>> environment;
  // fchmod fails with this errno, as on a file system without modes.
  int fchmod_error = 0;
  // Sends this signal this many microseconds after the start.
  int signal = 0;
  int signal_after_us = 0;
#endif
};

struct RunResult {
  std::string output;
  std::string errors;    // standard error
  int exit_status = -1;  // -1 when killed or timed out
  int signal = 0;        // the signal that ended talvor, 0 when it exited
  bool timed_out = false;
  std::string input_left;  // what talvor left unread of its input pipe
  long max_memory_kb = 0;  // peak resident memory, where known
};

RunResult RunTalvor(const std::filesystem::path& folder,
                    const RunOptions& options);

#ifdef _WIN32
// talvor.exe, built beside the test program.
std::wstring TalvorPath();

// Starts talvor in `folder` at the console this process has, with its
// standard output on `screen`; the caller waits for it and closes it.
PROCESS_INFORMATION StartAtConsole(const std::filesystem::path& folder,
                                   const std::wstring& command_line,
                                   HANDLE screen);
#else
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

// In a child about to exec talvor: sets each variable, removes each one
// without a value.
void SetEnvironment(
    const std::map<std::string, std::optional<std::string>>& environment);
#endif

}  // namespace talvor

#endif  // TALVOR_TESTS_RUN_PROGRAM_H_
