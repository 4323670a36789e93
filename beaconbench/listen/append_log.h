// SPDX-License-Identifier: GPL-3.0-or-later
// --log: a file that lines are only ever appended to, each in one write,
// so that a crash or a kill leaves whole lines and a restart goes on
// where the last run stopped; reopened on request (SIGHUP, logrotate).
#ifndef BEACONBENCH_LISTEN_APPEND_LOG_H_
#define BEACONBENCH_LISTEN_APPEND_LOG_H_

#include <string>

namespace beaconbench {

class AppendLog {
 public:
  AppendLog() = default;
  AppendLog(const AppendLog&) = delete;
  AppendLog& operator=(const AppendLog&) = delete;
  ~AppendLog();

  // Opens (or creates, mode 0644 less the umask) `path` for appending;
  // returns why it cannot, or empty.
  std::string Open(const std::string& path);
  // Closes the file and opens the path again: the new file where the
  // old one was moved away.
  std::string Reopen();
  // Appends the line (with its end) in one write, its rest after a write
  // cut short; a line that cannot be finished (a full disk) is taken
  // back, so that no torn line stays. Returns why it failed, or empty.
  std::string Append(const std::string& line);

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace beaconbench

#endif  // BEACONBENCH_LISTEN_APPEND_LOG_H_
