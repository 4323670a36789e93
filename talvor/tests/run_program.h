#ifndef TALVOR_TESTS_RUN_PROGRAM_H_
#define TALVOR_TESTS_RUN_PROGRAM_H_

#include <sys/resource.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/pi4_test_example.h"

namespace talvor {

// A fresh folder under TMPDIR, removed with everything in it.
struct TempFolder {
  TempFolder();
  ~TempFolder();
  std::string path;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
std::vector<std::string> ListFolder(const std::string& path);

struct RunOptions {
  std::vector<std::string> args;
  std::optional<std::string> input;  // /dev/null when absent
  bool input_closed = false;         // no standard input at all (<&-)
  bool no_file_space = false;        // ulimit -f 0, SIGXFSZ ignored
  // ulimit -f in bytes with SIGXFSZ left alone: writing past it kills
  // talvor in the middle of the write.
  std::optional<rlim_t> file_size_limit;
  std::optional<uid_t> user;  // run as this user and its group
  std::string binary = TALVOR_BINARY;
};

struct RunResult {
  std::string output;
  int exit_status = -1;  // -1 when killed or timed out
  int signal = 0;        // the signal that ended talvor, 0 when it exited
  bool timed_out = false;
};

// Runs talvor in `folder` with its output in a pipe; kills it after ten
// seconds, which a run that never waits for a key must not need.
RunResult RunTalvor(const std::string& folder, const RunOptions& options);

}  // namespace talvor

#endif  // TALVOR_TESTS_RUN_PROGRAM_H_
