// SPDX-License-Identifier: GPL-3.0-or-later
#include "corvane/tests/run_corvane.h"

#include <fcntl.h>
#include <unistd.h>

#include "shared/testing/run_process.h"

namespace corvane {

// Turns the settings into the shared runner's Process and copies its result back, so a case deals
// only with arguments, settings and a CorvaneRun.
CorvaneRun RunCorvane(const std::vector<std::string>& args,
                      const RunSettings& settings) {
  test_support::Process process;
  process.argv = {CORVANE_BINARY};
  process.argv.insert(process.argv.end(), args.begin(), args.end());
  for (const std::string& variable : settings.environment) {
    const std::size_t equals = variable.find('=');
    if (equals == std::string::npos) {
      process.environment[variable] = std::nullopt;
    } else {
      // Only the first equals sign splits, so "A=b=c" sets A to "b=c".
      process.environment[variable.substr(0, equals)] =
          variable.substr(equals + 1);
    }
  }
  process.set_up = [path = settings.stdout_path, set_up = settings.set_up] {
    if (!path.empty()) {
      const int out = open(path.c_str(), O_WRONLY);
      // Status 125 marks a redirection that failed before corvane started.
      if (out < 0 || dup2(out, STDOUT_FILENO) < 0) _exit(125);
      close(out);
    }
    // Runs after the redirection, so the case's own set-up sees the final standard output.
    if (set_up) set_up();
  };
  if (settings.on_output) {
    // Capturing by reference holds because RunProcess finishes before this function returns.
    process.on_output = [&settings](pid_t child, std::string_view output) {
      settings.on_output(child, output);
    };
  }
  const test_support::ProcessResult result = test_support::RunProcess(process);
  CorvaneRun run;
  run.status = result.exit_status;
  run.out = result.output;
  run.err = result.errors;
  return run;
}

}  // namespace corvane
