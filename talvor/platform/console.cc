#include "platform/console.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "core/line_input.h"

namespace talvor {
namespace {

constexpr std::string_view kResetAttributes = "\x1b[0m";
// How long the rest of an escape sequence may take to follow its ESC.
constexpr int kEscapeTimeoutMs = 50;

termios saved_mode;
volatile sig_atomic_t raw_mode_active = 0;
volatile sig_atomic_t colour_active = 0;

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
}

void RestoreTerminal() {
  if (raw_mode_active) {
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
    raw_mode_active = 0;
  }
}

void OnFatalSignal(int signal_number) {
  RestoreTerminal();
  if (colour_active) {
    ssize_t ignored =
        write(STDOUT_FILENO, kResetAttributes.data(), kResetAttributes.size());
    (void)ignored;
  }
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

// Keys arrive one by one, unechoed and without signals, so that Ctrl+C is
// just another ignored control key. Enter arrives as LF whatever the
// terminal's own CR settings were.
bool EnterRawMode() {
  if (tcgetattr(STDIN_FILENO, &saved_mode) != 0) return false;
  termios raw = saved_mode;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | INLCR | IGNCR);
  raw.c_iflag |= ICRNL;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  raw_mode_active = 1;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) {
    raw_mode_active = 0;
    return false;
  }
  return true;
}

constexpr int kEndOfInput = -1;
constexpr int kReadError = -2;

// The byte, kEndOfInput, or kReadError with errno set.
int ReadByte() {
  unsigned char byte;
  for (;;) {
    ssize_t n = read(STDIN_FILENO, &byte, 1);
    if (n == 1) return byte;
    if (n == 0) return kEndOfInput;
    if (errno != EINTR) return kReadError;
  }
}

bool ByteWithin(int milliseconds) {
  pollfd input = {STDIN_FILENO, POLLIN, 0};
  int ready;
  do {
    ready = poll(&input, 1, milliseconds);
  } while (ready < 0 && errno == EINTR);
  return ready > 0;
}

// Live echo and the key wait need a person at a terminal on both ends.
bool Interactive(const Console& console) {
  return console.input_is_terminal && console.colour;
}

}  // namespace

std::string AnsiColour(int attribute) {
  int ansi = ((attribute & 1) << 2) | (attribute & 2) | ((attribute & 4) >> 2);
  int foreground = ((attribute & 8) ? 90 : 30) + ansi;
  return "\x1b[" + std::to_string(foreground) + ";40m";
}

std::string ReadCommandTail(int argc, const char* const* argv) {
  return ToCodePage(JoinCommandTail(argc, argv));
}

Console OpenConsole() {
  Console console;
  console.colour = isatty(STDOUT_FILENO);
  console.input_is_terminal = isatty(STDIN_FILENO);
  colour_active = console.colour;
  return console;
}

void SetColour(Console& console, int attribute) {
  if (console.colour) console.pending += AnsiColour(attribute);
}

void Write(Console& console, std::string_view text) { console.pending += text; }

void LineEnd(Console& console, int count) {
  for (int i = 0; i < count; ++i) console.pending += "\r\n";
}

void Flush(Console& console) {
  WriteAll(STDOUT_FILENO, console.pending);
  console.pending.clear();
}

void CloseConsole(Console& console) {
  if (console.colour) console.pending += kResetAttributes;
  Flush(console);
}

void GuardSignals() {
  std::signal(SIGINT, SIG_IGN);
  std::signal(SIGQUIT, SIG_IGN);
  for (int signal_number : {SIGTERM, SIGHUP, SIGPIPE}) {
    std::signal(signal_number, OnFatalSignal);
  }
}

std::string ReadLine(Console& console, int& error) {
  LineInput line;
  // Echo at the cursor needs the keys one by one; when the report goes
  // elsewhere the terminal's own line editing shows the typing instead.
  bool live = Interactive(console) && EnterRawMode();
  Flush(console);
  while (!line.done) {
    if (live && line.escape != LineInput::Escape::kNone &&
        !ByteWithin(kEscapeTimeoutMs)) {
      EndEscape(line);
    }
    int byte = ReadByte();
    if (byte == kReadError) error = errno;
    std::string echo = byte < 0
                           ? FinishLine(line)
                           : EditLine(line, static_cast<unsigned char>(byte));
    if (live && !echo.empty()) WriteAll(STDOUT_FILENO, echo);
  }
  RestoreTerminal();
  if (!live) {
    Write(console, line.shown);
    LineEnd(console);
  }
  return line.text;
}

void WaitForKey(Console& console) {
  Flush(console);
  if (!Interactive(console)) return;
  bool raw = EnterRawMode();
  ByteWithin(-1);
  if (raw) RestoreTerminal();
}

}  // namespace talvor
