// SPDX-License-Identifier: GPL-3.0-or-later
#include "talvor/platform/console.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "talvor/core/command_line.h"
#include "talvor/core/line_input.h"

namespace talvor {
namespace {

constexpr std::string_view kResetAttributes = "\x1b[0m";
// How long the rest of an escape sequence may take to follow its ESC.
constexpr int kEscapeTimeoutMs = 50;
// Keys as they arrive with the terminal's signals off.
constexpr unsigned char kCtrlC = 0x03;
constexpr unsigned char kCtrlD = 0x04;
constexpr unsigned char kCtrlZ = 0x1A;
constexpr int kInterruptedStatus = 128 + SIGINT;

termios saved_mode;
termios raw_mode;
volatile sig_atomic_t raw_mode_active = 0;
volatile sig_atomic_t colour_active = 0;
volatile sig_atomic_t interrupted = 0;
volatile sig_atomic_t continued = 0;

// A stream that does not block is waited on while its pipe is full, as
// standard input is waited on while it is empty.
int WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd output = {fd, POLLOUT, 0};
        if (poll(&output, 1, -1) < 0 && errno != EINTR) return errno;
        continue;
      }
      return errno;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

void RestoreTerminal() {
  if (raw_mode_active) {
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
    raw_mode_active = 0;
  }
}

void ResetAttributes() {
  if (colour_active) {
    ssize_t ignored =
        write(STDOUT_FILENO, kResetAttributes.data(), kResetAttributes.size());
    (void)ignored;
  }
}

void OnFatalSignal(int signal_number) {
  RestoreTerminal();
  ResetAttributes();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

// Seen by the read that it breaks off (no SA_RESTART), which then cancels.
void OnInterrupt(int) { interrupted = 1; }

// A stop (Ctrl+Z, SIGTSTP) gives the shell its terminal back as it was;
// the continued run takes its own settings again and redraws what it
// showed.
void OnStop(int) {
  int saved_errno = errno;
  if (raw_mode_active) tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
  ResetAttributes();
  std::signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);
  // Here again after SIGCONT.
  struct sigaction action = {};
  action.sa_handler = OnStop;
  sigaction(SIGTSTP, &action, nullptr);
  if (raw_mode_active) tcsetattr(STDIN_FILENO, TCSANOW, &raw_mode);
  continued = 1;
  errno = saved_errno;
}

// Also after a stop that no handler saw (SIGSTOP).
void OnContinue(int) {
  int saved_errno = errno;
  if (raw_mode_active) tcsetattr(STDIN_FILENO, TCSANOW, &raw_mode);
  continued = 1;
  errno = saved_errno;
}

void Handle(int signal_number, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

// Keys arrive one by one, unechoed and without signals, so that Ctrl+C,
// Ctrl+D and Ctrl+Z are keys like others, each handled here. Enter
// arrives as LF whatever the terminal's own CR settings were.
bool EnterRawMode() {
  if (tcgetattr(STDIN_FILENO, &saved_mode) != 0) return false;
  raw_mode = saved_mode;
  raw_mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  raw_mode.c_iflag &= ~static_cast<tcflag_t>(IXON | INLCR | IGNCR);
  raw_mode.c_iflag |= ICRNL;
  raw_mode.c_cc[VMIN] = 1;
  raw_mode.c_cc[VTIME] = 0;
  raw_mode_active = 1;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw_mode) != 0) {
    raw_mode_active = 0;
    return false;
  }
  return true;
}

// Ctrl+Z typed in raw mode: stops the whole job, as the terminal would.
void SuspendJob() { kill(0, SIGTSTP); }

bool ByteWithin(int milliseconds) {
  pollfd input = {STDIN_FILENO, POLLIN, 0};
  return poll(&input, 1, milliseconds) > 0;
}

constexpr int kEndOfInput = -1;
constexpr int kReadError = -2;
constexpr int kBrokenOff = -3;  // a signal came; see `interrupted`

// The byte, kEndOfInput, kBrokenOff, or kReadError with errno set. A
// standard input that does not block is waited on until it has a byte.
int ReadByte() {
  unsigned char byte;
  ssize_t n = read(STDIN_FILENO, &byte, 1);
  if (n == 1) return byte;
  if (n == 0) return kEndOfInput;
  if (errno == EINTR) return kBrokenOff;
  if (errno == EAGAIN || errno == EWOULDBLOCK) {
    pollfd input = {STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, -1) < 0 && errno != EINTR) return kReadError;
    return kBrokenOff;
  }
  return kReadError;
}

// Where the prompt's echo goes: the report's terminal, or, with the
// report redirected, the terminal the keys come from. -1 for none.
int OpenEchoTerminal(const Console& console) {
  if (!console.input_is_terminal) return -1;
  if (console.output_is_terminal) return STDOUT_FILENO;
  const char* terminal = ttyname(STDIN_FILENO);
  if (terminal == nullptr) return -1;
  return open(terminal, O_WRONLY | O_NOCTTY | O_CLOEXEC);
}

}  // namespace

std::string AnsiColour(int attribute) {
  // Light grey is the console's normal text and bright white its bold
  // text: the terminal's own foreground, plain or bold, which is readable
  // on a light background as on a dark one.
  if (attribute == 7) return "\x1b[22;39m";
  if (attribute == 15) return "\x1b[1;39m";
  int ansi = ((attribute & 1) << 2) | (attribute & 2) | ((attribute & 4) >> 2);
  int foreground = ((attribute & 8) ? 90 : 30) + ansi;
  return "\x1b[22;" + std::to_string(foreground) + "m";
}

bool ColourWanted(bool output_is_terminal, const char* no_color,
                  const char* term) {
  return output_is_terminal && no_color == nullptr && term != nullptr &&
         *term != '\0' && std::strcmp(term, "dumb") != 0;
}

std::string ReadCommandTail(int argc, const char* const* argv) {
  return JoinCommandTail(argc, argv);
}

std::string MessageCharacters(std::string_view tail_text) {
  return ToCodePage(tail_text);
}

const bool TailKeepsQuotes = false;

std::string TailUtf8(const std::string& tail_part) { return tail_part; }

Console OpenConsole() {
  Console console;
  // Lowest numbers first, so each /dev/null lands on the stream it holds.
  bool closed[3];
  for (int fd = 0; fd < 3; ++fd) {
    closed[fd] = fcntl(fd, F_GETFD) < 0 && errno == EBADF;
  }
  for (int fd = 0; fd < 3; ++fd) {
    if (closed[fd]) open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
  }
  console.input_closed = closed[0];
  if (closed[1]) console.output_error = EBADF;
  console.output_is_terminal = isatty(STDOUT_FILENO);
  winsize size = {};
  if (console.output_is_terminal &&
      ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) {
    console.columns = size.ws_col;
  }
  console.input_is_terminal = isatty(STDIN_FILENO);
  console.colour = ColourWanted(console.output_is_terminal,
                                std::getenv("NO_COLOR"), std::getenv("TERM"));
  colour_active = console.colour;
  return console;
}

void SetColour(Console& console, int attribute) {
  console.attribute = attribute;
  if (console.colour) console.pending += AnsiColour(attribute);
}

void Write(Console& console, std::string_view text) { console.pending += text; }

void LineEnd(Console& console, int count) {
  for (int i = 0; i < count; ++i) console.pending += "\r\n";
}

void Flush(Console& console) {
  int error = WriteAll(STDOUT_FILENO, console.pending);
  if (console.output_error == 0) console.output_error = error;
  console.pending.clear();
}

void CloseConsole(Console& console) {
  if (console.colour) console.pending += kResetAttributes;
  Flush(console);
}

void WriteError(std::string_view text) {
  WriteAll(STDERR_FILENO, std::string(text) + "\n");
}

void GuardSignals() {
  Handle(SIGINT, OnInterrupt);
  std::signal(SIGQUIT, SIG_IGN);
  Handle(SIGTSTP, OnStop);
  Handle(SIGCONT, OnContinue);
  for (int signal_number : {SIGTERM, SIGHUP, SIGPIPE}) {
    std::signal(signal_number, OnFatalSignal);
  }
}

bool StopCancelling() {
  std::signal(SIGINT, SIG_IGN);
  return interrupted == 0;
}

PromptResult ReadLine(Console& console) {
  LineInput line;
  int echo = OpenEchoTerminal(console);
  // The report may go elsewhere; the prompt must still be seen.
  std::string_view prompt = "Message    ";
  Flush(console);
  if (echo > STDOUT_FILENO) WriteAll(echo, prompt);
  // Echo at the cursor needs the keys one by one; without a terminal to
  // echo on, the terminal's own line editing shows the typing instead.
  bool live = echo >= 0 && EnterRawMode();
  // A line from a pipe or a file is taken as it is, as the command line
  // is: the editing keys are a terminal's.
  const bool piped = !console.input_is_terminal;
  size_t bytes = 0;
  PromptResult result;
  while (!line.done) {
    if (interrupted) {
      result = PromptResult::Cancelled(kInterruptedStatus);
      break;
    }
    if (continued) {
      continued = 0;
      if (live) {
        std::string redraw =
            (console.colour ? AnsiColour(console.attribute) : "") +
            std::string(prompt) + line.shown;
        WriteAll(echo, redraw);
      }
    }
    if (live && line.escape != LineInput::Escape::kNone &&
        !ByteWithin(kEscapeTimeoutMs)) {
      EndEscape(line);
    }
    int byte = ReadByte();
    if (byte == kBrokenOff) continue;
    if (byte == kReadError) {
      result = PromptResult::Failed(std::strerror(errno));
      break;
    }
    if (byte == kEndOfInput) {
      if (bytes == 0) {
        result = PromptResult::Failed(
            console.input_closed ? std::strerror(EBADF) : "end of input");
        break;
      }
      std::string shown = FinishLine(line);
      if (live) WriteAll(echo, shown);
      break;
    }
    ++bytes;
    if (live && byte == kCtrlC) {
      result = PromptResult::Cancelled(kInterruptedStatus);
      break;
    }
    if (live && byte == kCtrlD && line.text.empty()) {
      result = PromptResult::Cancelled(1);
      break;
    }
    if (live && byte == kCtrlZ) {
      WriteAll(echo, "\r\n");
      SuspendJob();
      continue;
    }
    if (!live && byte != '\n' && bytes > MaxInputLineBytes) {
      result = PromptResult::Failed("line too long");
      break;
    }
    if (piped) {
      const char taken = static_cast<char>(byte);
      TakePipedBytes(line, std::string_view(&taken, 1));
      continue;
    }
    std::string shown = EditLine(line, static_cast<unsigned char>(byte));
    if (live) WriteAll(echo, shown);
  }
  bool got_line = result.outcome == PromptResult::Outcome::kLine;
  // Ends the prompt's row on the terminal; a line has ended it already.
  if (live && !got_line) WriteAll(echo, "\r\n");
  RestoreTerminal();
  if (echo > STDOUT_FILENO) close(echo);
  // What the report itself shows after its prompt, when no echo did.
  if (!(live && echo == STDOUT_FILENO)) {
    if (got_line) Write(console, line.shown);
    LineEnd(console);
  }
  if (got_line) {
    result.text = line.text;
    result.shown = line.shown;
  }
  return result;
}

void WaitForKey(Console& console) {
  Flush(console);
  if (!(console.input_is_terminal && console.output_is_terminal)) return;
  bool raw = EnterRawMode();
  for (;;) {
    pollfd input = {STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // One read takes the whole key, an escape sequence included, so that
    // nothing of it is left for the shell.
    char key[64];
    ssize_t n = read(STDIN_FILENO, key, sizeof key);
    if (n < 0 && errno == EINTR) continue;
    if (raw && n == 1 && static_cast<unsigned char>(key[0]) == kCtrlZ) {
      SuspendJob();
      continue;
    }
    break;
  }
  if (raw) RestoreTerminal();
}

}  // namespace talvor
