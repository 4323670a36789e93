// SPDX-License-Identifier: GPL-3.0-or-later
#include "talvor/tests/run_program.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>

namespace talvor {
namespace {

// Installs a filter that answers each of `calls` with `action` and lets
// every other call run.
bool FilterCalls(const std::vector<int>& calls, unsigned action) {
  // Loads the system call number, which each comparison below tests.
  std::vector<sock_filter> filter = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
  for (size_t k = 0; k < calls.size(); ++k) {
    // Jumps to the answer after the remaining checks and the "allow".
    auto to_answer = static_cast<unsigned char>(calls.size() - k);
    // The jump counts from the next instruction: with two calls the first check skips 2 (the
    // second check and the "allow") and the second skips 1. The offset is one byte, so `calls` can
    // hold at most 255.
    filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K,
                              static_cast<unsigned>(calls[k]), to_answer, 0));
  }
  filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  filter.push_back(BPF_STMT(BPF_RET | BPF_K, action));
  sock_fprog program = {static_cast<unsigned short>(filter.size()),
                        filter.data()};
  // Without no_new_privs an unprivileged process may not install a filter. Both settings survive
  // exec, so they hold for talvor too.
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

}  // namespace

Process Talvor(std::vector<std::string> args) {
  Process process;
  process.argv = {TALVOR_BINARY};
  process.argv.insert(process.argv.end(), args.begin(), args.end());
  return process;
}

RunResult RunTalvor(const std::filesystem::path& folder, Process process) {
  process.folder = folder;
  return test_support::RunProcess(process);
}

namespace set_up {

Step All(std::vector<Step> steps) {
  // Order matters: a filter installed by an early step also applies to the calls of later steps.
  return [steps] {
    for (const Step& step : steps) step();
  };
}

Step CloseStandardInput() {
  return [] { close(STDIN_FILENO); };
}

Step CloseStandardOutput() {
  return [] { close(STDOUT_FILENO); };
}

Step StandardOutputTo(std::string path, bool append) {
  return [path, append] {
    int file = open(path.c_str(),
                    O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC), 0644);
    // Status 125 marks a failed set-up; _exit leaves without running exit handlers or flushing
    // stdio buffers copied from the parent.
    if (file < 0 || dup2(file, STDOUT_FILENO) < 0) _exit(125);
    close(file);
  };
}

Step NonBlockingInput() {
  return [] { fcntl(STDIN_FILENO, F_SETFL, O_NONBLOCK); };
}

Step NonBlockingSmallOutput() {
  return [] {
    if (fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 4096) < 0) _exit(125);
    fcntl(STDOUT_FILENO, F_SETFL, O_NONBLOCK);
  };
}

Step FileSizeLimit(rlim_t bytes, bool ignore_signal) {
  return [bytes, ignore_signal] {
    // An ignored signal stays ignored across exec, whereas a handler would be reset.
    if (ignore_signal) signal(SIGXFSZ, SIG_IGN);
    rlimit limit = {bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
  };
}

Step Umask(mode_t mask) {
  return [mask] { umask(mask); };
}

Step AsUser(uid_t user, std::vector<gid_t> groups) {
  // The user is looked up when the step is built, not when it runs; an unknown user leaves group
  // -1, which ends the child with 125.
  passwd* entry = getpwuid(user);
  gid_t group = entry != nullptr ? entry->pw_gid : static_cast<gid_t>(-1);
  return [user, group, groups] {
    // setuid comes last because giving up root also gives up the right to change groups.
    if (group == static_cast<gid_t>(-1) ||
        setgroups(groups.size(), groups.data()) != 0 || setgid(group) != 0 ||
        setuid(user) != 0) {
      _exit(125);
    }
  };
}

Step FailCalls(std::vector<int> calls, int error) {
  return [calls, error] {
    // The low 16 bits of the filter's answer carry the errno; the mask keeps `error` out of the
    // action bits.
    if (!FilterCalls(calls, SECCOMP_RET_ERRNO |
                                (static_cast<unsigned>(error) & 0xFFFF))) {
      _exit(125);
    }
  };
}

Step KillAtCall(std::vector<int> calls) {
  return [calls] {
    if (!FilterCalls(calls, SECCOMP_RET_KILL_PROCESS)) _exit(125);
  };
}

}  // namespace set_up

UserFolder MakeUserFolder(const std::filesystem::path& top) {
  UserFolder made;
  made.folder = top / "run";
  std::filesystem::create_directory(made.folder);
  made.uid = geteuid();
  made.gid = getegid();
  // Without root, `user` stays unset and the built binary is used in place.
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
  // The other user must be able to pass through `top` to reach both the copy and the run folder.
  std::filesystem::permissions(top, std::filesystem::perms(0755));
  if (chown(made.folder.c_str(), made.uid, made.gid) != 0) {
    made.unavailable = "cannot give the folder to nobody";
  }
  return made;
}

}  // namespace talvor
