// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/run_corvane.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace corvane {
namespace {

// An unnamed file, gone when closed.
int TempFile() {
  std::string name = testing::TempDir() + "corvane_run_XXXXXX";
  const int fd = mkstemp(name.data());
  unlink(name.c_str());
  return fd;
}

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return text;
}

}  // namespace

CorvaneRun RunCorvane(const std::vector<std::string>& args,
                      const RunSettings& settings) {
  const int out = settings.stdout_path.empty()
                      ? TempFile()
                      : open(settings.stdout_path.c_str(), O_WRONLY);
  const int err = TempFile();
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
    // A program that aborts leaves no core file behind.
    const rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    for (const std::string& variable : settings.environment) {
      const std::size_t equals = variable.find('=');
      if (equals == std::string::npos) {
        unsetenv(variable.c_str());
      } else {
        setenv(variable.substr(0, equals).c_str(),
               variable.substr(equals + 1).c_str(), 1);
      }
    }
    std::vector<char*> argv = {const_cast<char*>(CORVANE_BINARY)};
    for (const std::string& arg : args) {
      argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int raw = 0;
  waitpid(pid, &raw, 0);
  CorvaneRun run;
  run.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  if (settings.stdout_path.empty()) {
    run.out = ReadAll(out);
  } else {
    close(out);
  }
  run.err = ReadAll(err);
  return run;
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace corvane
