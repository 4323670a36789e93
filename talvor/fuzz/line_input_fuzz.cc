// SPDX-License-Identifier: GPL-3.0-or-later
// The prompt's line editor on arbitrary byte streams: what it echoes must
// draw on the screen exactly the line it hands over, within the length
// limit, whatever keys arrive.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "talvor/core/line_input.h"
#include "talvor/fuzz/fuzz_check.h"

namespace talvor {
namespace {

// A terminal's view of the echo: characters, "\b \b" erasing the last
// one, and "\r\n" ending the line.
struct Screen {
  std::string drawn;
  std::vector<size_t> lengths;  // of each character in `drawn`
  int line_ends = 0;
};

// Byte by byte rather than by memcmp, which libFuzzer intercepts and
// traces at some cost.
bool StartsWith(std::string_view text, std::string_view start) {
  if (text.size() < start.size()) return false;
  for (size_t k = 0; k < start.size(); ++k) {
    if (text[k] != start[k]) return false;
  }
  return true;
}

void Draw(Screen& screen, std::string_view echo) {
  while (!echo.empty()) {
    Check(screen.line_ends == 0, "nothing is echoed after the line end");
    if (StartsWith(echo, "\b \b")) {
      Check(!screen.lengths.empty(), "Backspace erases a shown character");
      screen.drawn.resize(screen.drawn.size() - screen.lengths.back());
      screen.lengths.pop_back();
      echo.remove_prefix(3);
    } else if (StartsWith(echo, "\r\n")) {
      ++screen.line_ends;
      echo.remove_prefix(2);
    } else {
      size_t length = Utf8Length(echo);
      Check(length > 0, "the echo is well-formed UTF-8");
      unsigned char first = static_cast<unsigned char>(echo[0]);
      Check(length > 1 || (first >= 0x20 && first != 0x7F),
            "no control character is echoed");
      screen.drawn.append(echo.substr(0, length));
      screen.lengths.push_back(length);
      echo.remove_prefix(length);
    }
  }
}

void CheckLine(const LineInput& line) {
  Check(line.text.size() <= MaxLineLength, "at most 10000 characters");
  Check(line.shown_lengths.size() == line.text.size(),
        "one shown length per character");
}

}  // namespace
}  // namespace talvor

// Byte 0: bit 0 turns byte 1 into a pause (the escape timeout); bits 1
// to 7 all set start with a line just under the limit, kept rare as it
// makes a run slow. The rest are the keys.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talvor;
  if (size < 2) return 0;
  const uint8_t flags = data[0], pause = data[1];
  std::string_view keys(reinterpret_cast<const char*>(data) + 2, size - 2);

  // Kept from run to run only for the capacity of their buffers: a line
  // near the limit would otherwise cost more to allocate than to edit.
  static LineInput line;
  static Screen screen;
  line.text.clear();
  line.shown.clear();
  line.shown_lengths.clear();
  line.reader = Utf8Reader{};
  line.escape = LineInput::Escape::kNone;
  line.done = false;
  screen.drawn.clear();
  screen.lengths.clear();
  screen.line_ends = 0;
  if ((flags & 0xFE) == 0xFE) {
    const size_t typed = MaxLineLength - 5;
    static const std::vector<size_t> kLengths(typed, 1);
    line.text.assign(typed, 'A');
    line.shown.assign(typed, 'A');
    line.shown_lengths = kLengths;  // a copy, cheaper than a fill
    screen.drawn.assign(typed, 'A');
    screen.lengths = kLengths;
  }
  for (char key : keys) {
    unsigned char byte = static_cast<unsigned char>(key);
    if ((flags & 1) && byte == pause) {
      EndEscape(line);
      continue;
    }
    const bool was_done = line.done;
    const size_t length_before = line.text.size();
    Draw(screen, EditLine(line, byte));
    CheckLine(line);
    Check(!was_done || (line.done && line.text.size() == length_before),
          "a finished line takes no more keys");
  }
  Draw(screen, FinishLine(line));
  Check(line.done && screen.line_ends == 1, "the line ends exactly once");
  CheckLine(line);

  // Whole-buffer comparisons, as the line may hold 10000 characters.
  Check(screen.drawn == line.shown, "the screen shows the line");
  Check(screen.lengths == line.shown_lengths,
        "one shown character per character, of the length recorded");
  // SUB stands for a character the code page lacks, never for Ctrl+Z:
  // its shown character is more than one byte.
  bool control = false;
  for (size_t k = 0; k < line.text.size(); ++k) {
    const unsigned char code = static_cast<unsigned char>(line.text[k]);
    const bool outside = code == 0x1A && line.shown_lengths[k] > 1;
    control |= (code < 0x20 || code == 0x7F) && !outside;
  }
  Check(!control, "no control character is taken");

  // The same bytes as a piped line, in blocks of `pause` bytes: every
  // byte up to the line feed is the line's (a CR just before it is the
  // line end's), whatever the blocks, and nothing after it is taken.
  LineInput piped;
  const size_t block = pause == 0 ? 1 : pause;
  size_t taken = 0;
  while (!piped.done && taken < keys.size()) {
    taken += TakePipedBytes(piped, keys.substr(taken, block));
  }
  FinishLine(piped);
  const size_t feed = keys.find('\n');
  std::string_view part = keys.substr(0, feed);
  if (feed != keys.npos && !part.empty() && part.back() == '\r') {
    part.remove_suffix(1);
  }
  std::string expected = ToCodePage(part);
  if (expected.size() > MaxLineLength) expected.resize(MaxLineLength);
  Check(piped.done && piped.text == expected, "a piped line is its bytes");
  Check(taken == (feed == keys.npos ? keys.size() : feed + 1),
        "nothing after the line feed is taken");
  CheckLine(piped);
  for (char c : piped.shown) {
    const unsigned char code = static_cast<unsigned char>(c);
    Check(code >= 0x20 && code != 0x7F, "no control character is shown");
  }
  return 0;
}
