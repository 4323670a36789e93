// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared/testing/jt4code.h"

#include "shared/testing/run_process.h"

namespace test_support {
namespace {

std::vector<std::string> OutputLines(const std::vector<std::string>& argv) {
  Process process;
  process.argv = argv;
  const ProcessResult result = RunProcess(process);
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = result.output.find('\n', start)) != std::string::npos;
       start = end + 1) {
    lines.push_back(result.output.substr(start, end - start));
  }
  return lines;
}

std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

// jt4code prints a header of two lines, then " 1.  ", the message in 22
// columns, two spaces, the decoded text in 22 columns, a '*' when the two
// differ and "N: " with the type; then "Channel symbols" and the symbols
// in rows.
std::optional<Jt4codeResult> RunJt4code(const std::string& path,
                                        const std::string& message) {
  const auto lines = OutputLines({path, message});
  if (lines.size() < 4 || lines[2].size() < 60) return std::nullopt;
  const std::string& row = lines[2];
  Jt4codeResult result;
  result.decoded = TrimRight(row.substr(29, 22));
  result.changed = row.find('*', 51) < row.find(':', 51);
  const size_t colon = row.find(": ", 51);
  if (colon == std::string::npos) return std::nullopt;
  result.type = row[colon - 1] - '0';
  bool in_symbols = false;
  for (const auto& line : lines) {
    if (in_symbols) {
      for (char c : line) {
        if (c != ' ') result.symbols += c;
      }
    }
    if (line == "Channel symbols") in_symbols = true;
  }
  return result;
}

// Below the same header, one message a line in columns 6 to 27.
std::vector<std::string> Jt4codeTestMessages(const std::string& path) {
  std::vector<std::string> messages;
  const auto lines = OutputLines({path, "-t"});
  for (size_t k = 2; k < lines.size(); ++k) {
    if (lines[k].size() > 5)
      messages.push_back(TrimRight(lines[k].substr(5, 22)));
  }
  return messages;
}

}  // namespace test_support
