// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared/testing/run_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <thread>

namespace test_support {
namespace {

using Clock = std::chrono::steady_clock;

// In the child, between fork and exec: only async-signal-safe calls and
// what the case sets up.
[[noreturn]] void StartChild(const Process& process, int input, int output,
                             int errors) {
  if (input < 0) input = open("/dev/null", O_RDONLY);
  dup2(input, STDIN_FILENO);
  dup2(output, STDOUT_FILENO);
  dup2(errors, STDERR_FILENO);
  for (int fd = 3; fd < 1024; ++fd) close(fd);
  signal(SIGPIPE, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // A program that aborts leaves no core file behind.
  rlimit no_core = {0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  if (!process.folder.empty() && chdir(process.folder.c_str()) != 0) {
    _exit(126);
  }
  SetEnvironment(process.environment);
  if (process.set_up) process.set_up();
  std::vector<char*> argv;
  for (const std::string& a : process.argv) {
    argv.push_back(const_cast<char*>(a.c_str()));
  }
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

std::string ReadAvailable(int fd) {
  fcntl(fd, F_SETFL, O_NONBLOCK);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

}  // namespace

void SetEnvironment(
    const std::map<std::string, std::optional<std::string>>& environment) {
  for (const auto& [name, value] : environment) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
}

ProcessResult RunProcess(const Process& process) {
  if (process.argv.empty()) throw std::invalid_argument("no program");
  // A child that stops reading must not end the test with SIGPIPE. The
  // signal is blocked, not ignored, in this thread: a child inherits an
  // ignored signal until it execs, which would make it deaf to a SIGPIPE
  // sent at its start.
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
  int output[2], errors[2], input[2] = {-1, -1};
  if (pipe2(output, O_CLOEXEC) != 0 || pipe2(errors, O_CLOEXEC) != 0 ||
      (process.input && pipe2(input, O_CLOEXEC) != 0)) {
    throw std::runtime_error("pipe");
  }
  const auto start = Clock::now();
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) StartChild(process, input[0], output[1], errors[1]);
  close(output[1]);
  close(errors[1]);
  if (input[1] >= 0) fcntl(input[1], F_SETFL, O_NONBLOCK);

  std::thread signaller;
  if (process.signal != 0) {
    signaller = std::thread([&process, pid, start] {
      std::this_thread::sleep_until(start + process.signal_after);
      kill(pid, process.signal);
    });
  }

  // One loop reads both streams and feeds the input, so that neither a
  // large input nor a large report can stall the other side.
  ProcessResult result;
  const auto deadline = start + process.deadline;
  std::string_view feed;
  if (process.input) feed = *process.input;
  bool feeding = false;
  int open_streams = 2;
  pollfd streams[3] = {
      {output[0], POLLIN, 0}, {errors[0], POLLIN, 0}, {-1, POLLOUT, 0}};
  while (open_streams > 0) {
    if (input[1] >= 0 && !feeding &&
        (!process.input_when || process.input_when(result.output))) {
      feeding = true;
    }
    if (feeding && input[1] >= 0 && feed.empty()) {
      close(input[1]);
      input[1] = -1;
    }
    streams[2].fd = feeding ? input[1] : -1;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - Clock::now());
    if (left.count() <= 0 ||
        poll(streams, 3, static_cast<int>(left.count())) == 0) {
      result.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    if (streams[2].fd >= 0 && streams[2].revents != 0) {
      ssize_t n = write(input[1], feed.data(), feed.size());
      if (n > 0) {
        feed.remove_prefix(static_cast<size_t>(n));
      } else if (errno != EAGAIN && errno != EINTR) {
        feed = {};  // nobody reads it any more
      }
    }
    for (int k = 0; k < 2; ++k) {
      if (streams[k].fd < 0 || streams[k].revents == 0) continue;
      char buffer[4096];
      ssize_t n = read(streams[k].fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        streams[k].fd = -1;
        --open_streams;
        continue;
      }
      std::string& text = k == 0 ? result.output : result.errors;
      text.append(buffer, static_cast<size_t>(n));
      if (k == 0 && process.on_output) process.on_output(pid, result.output);
    }
  }
  close(output[0]);
  close(errors[0]);
  if (input[1] >= 0) close(input[1]);

  int status = 0;
  rusage usage = {};
  while (wait4(pid, &status, result.timed_out ? 0 : WNOHANG, &usage) == 0) {
    if (Clock::now() > deadline) {
      result.timed_out = true;
      kill(pid, SIGKILL);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  if (signaller.joinable()) signaller.join();
  if (input[0] >= 0) {
    result.input_left = ReadAvailable(input[0]);
    close(input[0]);
  }
  result.max_memory_kb = usage.ru_maxrss;
  if (WIFEXITED(status) && !result.timed_out) {
    result.exit_status = WEXITSTATUS(status);
  }
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace test_support
