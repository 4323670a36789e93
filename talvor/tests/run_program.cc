// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/run_program.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace talvor {
namespace {

// Makes fchmod and fchmodat fail with `error`, as a file system without
// modes does; everything else runs as usual.
bool FailFchmod(int error) {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fchmod, 1, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fchmodat, 0, 1),
      BPF_STMT(BPF_RET | BPF_K,
               SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & 0xFFFF)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// In the child, between fork and exec: only async-signal-safe calls and
// what the options ask for.
[[noreturn]] void StartChild(const std::filesystem::path& folder,
                             const RunOptions& options, int input, int output,
                             int errors) {
  if (options.input_closed) {
    close(STDIN_FILENO);
  } else if (input >= 0) {
    dup2(input, STDIN_FILENO);
    if (options.input_nonblocking) fcntl(STDIN_FILENO, F_SETFL, O_NONBLOCK);
  } else {
    int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
  }
  if (options.output_closed) {
    close(STDOUT_FILENO);
  } else if (options.output_file) {
    int file =
        open(options.output_file->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(file, STDOUT_FILENO);
  } else {
    dup2(output, STDOUT_FILENO);
  }
  dup2(errors, STDERR_FILENO);
  for (int fd = 3; fd < 64; ++fd) close(fd);
  signal(SIGPIPE, SIG_DFL);
  if (options.no_file_space) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit none = {0, 0};
    setrlimit(RLIMIT_FSIZE, &none);
  }
  if (options.file_size_limit) {
    rlimit limit = {*options.file_size_limit, *options.file_size_limit};
    rlimit no_core = {0, 0};
    setrlimit(RLIMIT_FSIZE, &limit);
    setrlimit(RLIMIT_CORE, &no_core);
  }
  if (options.umask) umask(*options.umask);
  SetEnvironment(options.environment);
  if (options.user) {
    if (setgroups(options.groups.size(), options.groups.data()) != 0 ||
        setgid(getpwuid(*options.user)->pw_gid) != 0 ||
        setuid(*options.user) != 0) {
      _exit(126);
    }
  }
  if (chdir(folder.c_str()) != 0) _exit(126);
  if (options.fchmod_error != 0 && !FailFchmod(options.fchmod_error)) {
    _exit(125);
  }
  std::vector<char*> argv = {const_cast<char*>(options.binary.c_str())};
  for (const std::string& a : options.args) {
    argv.push_back(const_cast<char*>(a.c_str()));
  }
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

std::string ReadAvailable(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

}  // namespace

RunResult RunTalvor(const std::filesystem::path& folder,
                    const RunOptions& options) {
  // A child that stops reading must not end the test with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  int output[2], errors[2], input[2] = {-1, -1};
  if (pipe(output) != 0 || pipe(errors) != 0 ||
      (options.input && pipe(input) != 0)) {
    throw std::runtime_error("pipe");
  }
  pid_t pid = fork();
  if (pid == 0) StartChild(folder, options, input[0], output[1], errors[1]);
  close(output[1]);
  close(errors[1]);
  auto start = std::chrono::steady_clock::now();
  std::thread feeder;
  if (options.input) {
    // From a thread of its own, so that an input larger than the pipe
    // cannot stall the test while talvor waits to be read.
    feeder = std::thread([&options, fd = input[1]] {
      std::this_thread::sleep_for(
          std::chrono::milliseconds(options.input_delay_ms));
      std::string_view rest = *options.input;
      while (!rest.empty()) {
        ssize_t n = write(fd, rest.data(), rest.size());
        if (n <= 0) break;
        rest.remove_prefix(static_cast<size_t>(n));
      }
      close(fd);
    });
  }
  std::thread signaller;
  if (options.signal != 0) {
    signaller = std::thread([&options, pid, start] {
      std::this_thread::sleep_until(
          start + std::chrono::microseconds(options.signal_after_us));
      kill(pid, options.signal);
    });
  }

  RunResult result;
  auto deadline = start + std::chrono::seconds(10);
  pollfd streams[2] = {{output[0], POLLIN, 0}, {errors[0], POLLIN, 0}};
  int open_streams = 2;
  while (open_streams > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 ||
        poll(streams, 2, static_cast<int>(left.count())) == 0) {
      result.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    for (int k = 0; k < 2; ++k) {
      if (streams[k].fd < 0 || streams[k].revents == 0) continue;
      char buffer[4096];
      ssize_t n = read(streams[k].fd, buffer, sizeof buffer);
      if (n <= 0) {
        streams[k].fd = -1;
        --open_streams;
      } else {
        (k == 0 ? result.output : result.errors)
            .append(buffer, static_cast<size_t>(n));
      }
    }
  }
  close(output[0]);
  close(errors[0]);
  int status = 0;
  rusage usage = {};
  wait4(pid, &status, 0, &usage);
  if (signaller.joinable()) signaller.join();
  if (feeder.joinable()) feeder.join();
  if (options.input) {
    fcntl(input[0], F_SETFL, O_NONBLOCK);
    result.input_left = ReadAvailable(input[0]);
    close(input[0]);
  }
  result.max_memory_kb = usage.ru_maxrss;
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

UserFolder MakeUserFolder(const std::filesystem::path& top) {
  UserFolder made;
  made.folder = top / "run";
  std::filesystem::create_directory(made.folder);
  made.uid = geteuid();
  made.gid = getegid();
  if (made.uid != 0) return made;
  passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) {
    made.unavailable = "no unprivileged user to run as";
    return made;
  }
  made.user = made.uid = nobody->pw_uid;
  made.gid = nobody->pw_gid;
  made.binary = (top / "talvor").string();
  std::filesystem::copy_file(TALVOR_BINARY, made.binary);
  std::filesystem::permissions(top, std::filesystem::perms(0755));
  if (chown(made.folder.c_str(), made.uid, made.gid) != 0) {
    made.unavailable = "cannot give the folder to nobody";
  }
  return made;
}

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

}  // namespace talvor
