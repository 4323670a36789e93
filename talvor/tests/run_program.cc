#include "tests/run_program.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace talvor {

TempFolder::TempFolder() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "talvor-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  path = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

std::vector<std::string> ListFolder(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

RunResult RunTalvor(const std::string& folder, const RunOptions& options) {
  int output[2], input[2];
  if (pipe(output) != 0 || pipe(input) != 0) throw std::runtime_error("pipe");
  pid_t pid = fork();
  if (pid == 0) {
    dup2(output[1], STDOUT_FILENO);
    if (options.input_closed) {
      close(STDIN_FILENO);
    } else if (options.input) {
      dup2(input[0], STDIN_FILENO);
    } else {
      int null = open("/dev/null", O_RDONLY);
      dup2(null, STDIN_FILENO);
    }
    close(output[0]), close(output[1]), close(input[0]), close(input[1]);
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
    if (options.user) {
      if (setgroups(0, nullptr) != 0 || setgid(*options.user) != 0 ||
          setuid(*options.user) != 0) {
        _exit(126);
      }
    }
    if (chdir(folder.c_str()) != 0) _exit(126);
    std::vector<char*> argv = {const_cast<char*>(options.binary.c_str())};
    for (const std::string& a : options.args) {
      argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(output[1]);
  close(input[0]);
  if (options.input) {
    // Small inputs only: they must fit the pipe before talvor reads them.
    ssize_t written =
        write(input[1], options.input->data(), options.input->size());
    (void)written;
  }
  close(input[1]);

  RunResult result;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  char buffer[4096];
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready = {output[0], POLLIN, 0};
    if (left.count() <= 0 ||
        poll(&ready, 1, static_cast<int>(left.count())) == 0) {
      result.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    ssize_t n = read(output[0], buffer, sizeof buffer);
    if (n <= 0) break;
    result.output.append(buffer, static_cast<size_t>(n));
  }
  close(output[0]);
  int status;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace talvor
