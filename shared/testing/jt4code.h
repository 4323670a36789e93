// SPDX-License-Identifier: GPL-3.0-or-later
// WSJT-X's jt4code run as a black box, for the tests that compare JT4
// symbols with it: what it makes of a message, and its own test messages.
#ifndef SHARED_TESTING_JT4CODE_H_
#define SHARED_TESTING_JT4CODE_H_

#include <optional>
#include <string>
#include <vector>

namespace test_support {

struct Jt4codeResult {
  int type = 0;          // 1 to 6, as jt4code numbers the message types
  std::string decoded;   // the text a receiver shows, no trailing spaces
  bool changed = false;  // jt4code's '*': the decoded text is not the message
  std::string symbols;   // one digit per channel symbol

  bool operator==(const Jt4codeResult&) const = default;
};

// jt4code at `path` for one message; nothing when its output is not as
// expected.
std::optional<Jt4codeResult> RunJt4code(const std::string& path,
                                        const std::string& message);

// The messages of "jt4code -t".
std::vector<std::string> Jt4codeTestMessages(const std::string& path);

// The one rule for a tool of WSJT-X's (jt4code, jt9, jt4sim) that a test
// runs: the suite's set-up installs Debian's wsjtx, so a tool not found
// is a failure, and this is its message; empty when `path` names the
// tool found.
inline std::string WsjtxToolMissing(const std::string& path,
                                    const std::string& tool) {
  if (!path.empty()) return {};
  return tool + " is missing: install Debian's wsjtx (./dev setup does)";
}

}  // namespace test_support

#endif  // SHARED_TESTING_JT4CODE_H_
