// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared/testing/child_state.h"

#include <sys/syscall.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace test_support {
namespace {

using Clock = std::chrono::steady_clock;

// The lines of /proc/PID/status this needs: the state's letter ('S'
// asleep, 'R' running, 'Z' ended; 0 when the child is gone) and the
// signals pending for the thread and for the process.
struct Status {
  char state = 0;
  std::uint64_t pending = 0;
};

Status ReadStatus(pid_t child) {
  std::ifstream file("/proc/" + std::to_string(child) + "/status");
  Status status;
  std::string line;
  while (std::getline(file, line)) {
    if (line.starts_with("State:")) {
      std::istringstream(line.substr(6)) >> status.state;
    } else if (line.starts_with("SigPnd:") || line.starts_with("ShdPnd:")) {
      status.pending |= std::stoull(line.substr(7), nullptr, 16);
    }
  }
  return status;
}

bool Ended(char state) { return state == 0 || state == 'Z' || state == 'X'; }

// The number of the system call the child is blocked in, or -1.
long BlockedSyscall(pid_t child) {
  std::ifstream file("/proc/" + std::to_string(child) + "/syscall");
  long number = -1;
  if (!(file >> number)) return -1;
  return number;
}

bool IsPoll(long number) {
#ifdef SYS_poll
  if (number == SYS_poll) return true;
#endif
  return number == SYS_ppoll;
}

template <typename Done>
bool AwaitState(std::chrono::milliseconds deadline, Done done) {
  const auto end = Clock::now() + deadline;
  while (Clock::now() < end) {
    if (const auto result = done()) return *result;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

}  // namespace

bool AwaitSignalsTaken(pid_t child, std::initializer_list<int> signals,
                       std::chrono::milliseconds deadline) {
  std::uint64_t mask = 0;
  for (const int signal : signals) mask |= std::uint64_t{1} << (signal - 1);
  return AwaitState(deadline, [&]() -> std::optional<bool> {
    const Status status = ReadStatus(child);
    if (Ended(status.state)) return true;
    if ((status.pending & mask) == 0 && status.state == 'S') return true;
    return std::nullopt;
  });
}

bool AwaitBlockedInPoll(pid_t child, std::chrono::milliseconds deadline) {
  return AwaitState(deadline, [&]() -> std::optional<bool> {
    if (Ended(ReadStatus(child).state)) return false;
    if (ReadStatus(child).state == 'S' && IsPoll(BlockedSyscall(child))) {
      return true;
    }
    return std::nullopt;
  });
}

}  // namespace test_support
