// SPDX-License-Identifier: GPL-3.0-or-later
// The one way both programs' tests start a program: with exactly these
// arguments (no shell in between), in a folder, with its standard streams
// in pipes, and ended when it runs past a deadline. The deadline only
// guards against a hang; no verdict may depend on how fast a run is.
#ifndef SHARED_TESTING_RUN_PROCESS_H_
#define SHARED_TESTING_RUN_PROCESS_H_

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifndef _WIN32
#include <sys/types.h>
#endif

namespace test_support {

struct Process {
  // The program's path, then its arguments.
  std::vector<std::string> argv;
#ifdef _WIN32
  // Handed over as it is, instead of the quoted path and the arguments
  // joined by spaces: the program name in it need not be the path.
  std::optional<std::wstring> command_line;
  bool input_closed = false;  // no standard input handle at all
#endif
  std::filesystem::path folder;  // where it runs; empty for here
  // Fed through a pipe, which is then closed; absent, standard input is
  // the null device.
  std::optional<std::string> input;
  // The input is fed only once what the program wrote to standard output
  // satisfies this (at once when unset), so that a case can give it the
  // line only when it is waiting for one, or only after it has answered.
  std::function<bool(std::string_view output)> input_when;
  // Environment variables to set; an absent value removes the variable.
  std::map<std::string, std::optional<std::string>> environment;
#ifndef _WIN32
  // In the child, after its standard streams, folder and environment are
  // in place and just before exec: what a case sets up for the program
  // (a closed stream, a limit, another user, a failing call). Only
  // async-signal-safe calls; _exit(125) says the set-up failed.
  std::function<void()> set_up;
  // In the parent, each time standard output grows: may send the child
  // signals once it has shown what it is doing.
  std::function<void(pid_t child, std::string_view output)> on_output;
  // Sends `signal` this long after the start, whatever the program does.
  int signal = 0;
  std::chrono::microseconds signal_after{0};
#endif
  std::chrono::milliseconds deadline{std::chrono::seconds(60)};
};

struct ProcessResult {
  std::string output;    // standard output
  std::string errors;    // standard error
  int exit_status = -1;  // -1 when a signal ended it or it timed out
  int signal = 0;        // the signal that ended it, 0 when it exited
  bool timed_out = false;
  std::string input_left;  // what it left unread of its input pipe
  long max_memory_kb = 0;  // peak resident memory, where known
};

ProcessResult RunProcess(const Process& process);

#ifdef _WIN32
// "CALL failed with error N (the system's words for N)", for a test's
// failure message: N is what GetLastError() gave right after CALL.
std::string SystemFailure(std::string_view call, unsigned long error);
#else
// In a child about to exec, as the runner's own does: sets each variable,
// removes each one without a value.
void SetEnvironment(
    const std::map<std::string, std::optional<std::string>>& environment);
#endif

}  // namespace test_support

#endif  // SHARED_TESTING_RUN_PROCESS_H_
