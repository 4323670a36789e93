// SPDX-License-Identifier: GPL-3.0-or-later
// How corvane's tests start the program, through the tests' one process
// runner: with exactly these arguments, an environment changed as asked,
// and standard output and standard error captured; and the one way they
// read back a file that a tool made of its output.
#ifndef CORVANE_TESTS_RUN_CORVANE_H_
#define CORVANE_TESTS_RUN_CORVANE_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/testing/files.h"

namespace corvane {

struct CorvaneRun {
  // The exit status; -1 when a signal ended the program or it ran past
  // the runner's deadline.
  int status = -1;
  std::string out;
  std::string err;
};

struct RunSettings {
  // "NAME=value" sets a variable, "NAME" alone removes it.
  std::vector<std::string> environment;
  // Where standard output goes instead of being captured, such as
  // "/dev/full".
  std::string stdout_path;
  // In the child just before exec: what a case sets up for corvane.
  std::function<void()> set_up;
  // In the parent, each time standard output grows.
  std::function<void(pid_t child, std::string_view output)> on_output;
};

CorvaneRun RunCorvane(const std::vector<std::string>& args,
                      const RunSettings& settings = {});

using test_support::ReadFile;

}  // namespace corvane

#endif  // CORVANE_TESTS_RUN_CORVANE_H_
