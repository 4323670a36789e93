// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "shared/safe_file/windows_errors.h"
#include "shared/text/utf16_windows.h"
#include "talvor/core/command_line.h"
#include "talvor/core/console_keys.h"
#include "talvor/core/line_input.h"
#include "talvor/platform/console.h"

namespace talvor {

using safe_file::ErrnoOf;
namespace {

WORD saved_attributes = 7;
// Ctrl+C or Ctrl+Break came before the write: the run is cancelled. The
// event wakes the prompt, which waits on the input and on it.
volatile LONG interrupted = 0;
HANDLE interrupt_event = nullptr;
bool cancelling = true;
constexpr int kInterruptedStatus = 130;  // as a shell reports SIGINT

HANDLE Input() { return GetStdHandle(STD_INPUT_HANDLE); }
HANDLE Output() { return GetStdHandle(STD_OUTPUT_HANDLE); }

bool IsConsole(HANDLE handle) {
  DWORD mode;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetConsoleMode(handle, &mode);
}

// A character the code page lacks becomes SUB, as on POSIX, and never a
// look-alike (no "best fit": a fullwidth C is not sent as C).
std::string ToAnsi(std::wstring_view wide) {
  if (wide.empty()) return {};
  const char substitute[] = {kOutsideCodePage, '\0'};
  int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(),
                                 static_cast<int>(wide.size()), nullptr, 0,
                                 substitute, nullptr);
  std::string text(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(),
                      static_cast<int>(wide.size()), text.data(), size,
                      substitute, nullptr);
  return text;
}

PromptResult TypedLine(const std::string& shown) {
  PromptResult result = PromptResult::Line(ToAnsi(shared::Widen(shown)));
  result.shown = shown;
  return result;
}

// The console shows UTF-16; its own code page is the OEM one, which would
// garble any 8-bit character of the ANSI code page written as bytes.
int WriteToConsole(std::wstring_view text) {
  while (!text.empty()) {
    DWORD written = 0;
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(text.size(), 8192));
    if (!WriteConsoleW(Output(), text.data(), chunk, &written, nullptr) ||
        written == 0) {
      return ErrnoOf(GetLastError());
    }
    text.remove_prefix(written);
  }
  return 0;
}

// Redirected, the report is the exact bytes, CR LF as written.
int WriteBytes(HANDLE handle, std::string_view text) {
  while (!text.empty()) {
    DWORD written = 0;
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(text.size(), 1 << 20));
    if (!WriteFile(handle, text.data(), chunk, &written, nullptr) ||
        written == 0) {
      return ErrnoOf(GetLastError());
    }
    text.remove_prefix(written);
  }
  return 0;
}

// A console moves the cursor back with BS only within its row, so erasing
// the first character of a wrapped row needs the cursor placed by hand.
void EraseBehindCursor() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(Output(), &info) ||
      info.dwCursorPosition.X > 0 || info.dwCursorPosition.Y == 0) {
    WriteToConsole(L"\b \b");
    return;
  }
  COORD last = {static_cast<SHORT>(info.dwSize.X - 1),
                static_cast<SHORT>(info.dwCursorPosition.Y - 1)};
  DWORD written;
  WriteConsoleOutputCharacterW(Output(), L" ", 1, last, &written);
  SetConsoleCursorPosition(Output(), last);
}

void WriteEcho(std::string_view utf8) {
  for (size_t erase; (erase = utf8.find("\b \b")) != std::string_view::npos;) {
    WriteToConsole(shared::Widen(utf8.substr(0, erase)));
    EraseBehindCursor();
    utf8.remove_prefix(erase + 3);
  }
  WriteToConsole(shared::Widen(utf8));
}

KeyEvent ToKeyEvent(const KEY_EVENT_RECORD& record) {
  return KeyEvent{record.bKeyDown != FALSE, record.wVirtualKeyCode,
                  static_cast<char16_t>(record.uChar.UnicodeChar),
                  record.dwControlKeyState, record.wRepeatCount};
}

// Ctrl+C and Ctrl+Break cancel the run until the write begins, as on
// POSIX; from then on they are ignored. Either way they never end the
// process, which holds the console's colours and maybe the file.
BOOL WINAPI OnInterrupt(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  if (cancelling) {
    InterlockedExchange(&interrupted, 1);
    if (interrupt_event != nullptr) SetEvent(interrupt_event);
  }
  return TRUE;
}

bool Interactive(const Console& console) {
  return console.input_is_terminal && console.output_is_terminal;
}

// The prompt at a console that also shows the report: keys one by one,
// echoed at the cursor. Ctrl+C comes as a key (the console's processing of
// it is off meanwhile) and Ctrl+Break through OnInterrupt; both cancel.
PromptResult ReadKeys() {
  DWORD mode = 0;
  const bool mode_known = GetConsoleMode(Input(), &mode);
  if (mode_known) SetConsoleMode(Input(), mode & ~ENABLE_PROCESSED_INPUT);
  KeyedLine keyed;
  PromptResult result;
  while (!keyed.line.done) {
    const HANDLE waits[] = {Input(), interrupt_event};
    const DWORD woken = WaitForMultipleObjects(
        interrupt_event != nullptr ? 2 : 1, waits, FALSE, INFINITE);
    if (interrupted || woken == WAIT_OBJECT_0 + 1) {
      result = PromptResult::Cancelled(kInterruptedStatus);
      break;
    }
    INPUT_RECORD record;
    DWORD count = 0;
    if (!ReadConsoleInputW(Input(), &record, 1, &count)) {
      result = PromptResult::Failed(std::strerror(ErrnoOf(GetLastError())));
      break;
    }
    if (count != 1 || record.EventType != KEY_EVENT) continue;
    const KeyEvent key = ToKeyEvent(record.Event.KeyEvent);
    if (CancelsPrompt(key)) {
      result = PromptResult::Cancelled(kInterruptedStatus);
      break;
    }
    WriteEcho(TypeKey(keyed, key));
  }
  if (mode_known) SetConsoleMode(Input(), mode);
  if (!keyed.line.done) {
    WriteEcho("\r\n");
    return result;
  }
  return TypedLine(keyed.line.shown);
}

// The console's own line editing, for a console whose report goes
// elsewhere; its line is UTF-16 and runs through the same rules.
PromptResult ReadConsoleLine() {
  LineInput line;
  bool any = false;
  while (!line.done) {
    wchar_t buffer[256];
    DWORD count = 0;
    SetLastError(ERROR_SUCCESS);
    BOOL read = ReadConsoleW(Input(), buffer, 256, &count, nullptr);
    // Ctrl+C breaks off the read, and cancels (OnInterrupt).
    if (interrupted) return PromptResult::Cancelled(kInterruptedStatus);
    if (GetLastError() == ERROR_OPERATION_ABORTED) continue;
    if (!read)
      return PromptResult::Failed(std::strerror(ErrnoOf(GetLastError())));
    if (count == 0) {
      if (!any) return PromptResult::Failed("end of input");
      FinishLine(line);
      break;
    }
    any = true;
    const std::string utf8 = shared::Narrow(std::wstring_view(buffer, count));
    for (char b : utf8) EditLine(line, static_cast<unsigned char>(b));
  }
  return TypedLine(line.shown);
}

// Reads what is there up to and with the next line end, at least one
// byte (waiting for it), so that the rest stays for whoever reads next.
// A pipe is looked into first and read in blocks, since a call for each
// byte makes a long line slow to read; a file and a console are read a
// byte at a time.
// Returns 0 or the failure's Windows error code.
DWORD ReadUpToLineEnd(HANDLE input, bool pipe, char* buffer, DWORD size,
                      DWORD& count) {
  count = 0;
  DWORD want = 1;
  DWORD seen = 0;
  if (pipe && PeekNamedPipe(input, buffer, size, &seen, nullptr, nullptr) &&
      seen > 0) {
    const char* end = static_cast<const char*>(std::memchr(buffer, '\n', seen));
    want = end != nullptr ? static_cast<DWORD>(end - buffer) + 1 : seen;
  }
  if (!ReadFile(input, buffer, want, &count, nullptr)) return GetLastError();
  return 0;
}

// A pipe or file: the same bytes, the same rules as on POSIX. A pipe
// whose writer has gone is the end of the input, not a fault.
PromptResult ReadStream(bool input_closed) {
  if (input_closed) return PromptResult::Failed(std::strerror(EBADF));
  const bool pipe = GetFileType(Input()) == FILE_TYPE_PIPE;
  LineInput line;
  size_t bytes = 0;
  while (!line.done) {
    char block[4096];
    DWORD count = 0;
    DWORD failure = ReadUpToLineEnd(Input(), pipe, block, sizeof block, count);
    if (failure != 0 && failure != ERROR_BROKEN_PIPE) {
      return PromptResult::Failed(std::strerror(ErrnoOf(failure)));
    }
    if (count == 0) {
      if (bytes == 0) return PromptResult::Failed("end of input");
      FinishLine(line);
      break;
    }
    // The block at once: a byte at a time, a long line took seconds.
    const size_t taken = TakePipedBytes(line, std::string_view(block, count));
    bytes += line.done ? taken - 1 : taken;
    if (bytes > MaxInputLineBytes) return PromptResult::Failed("line too long");
  }
  PromptResult result = PromptResult::Line(line.text);
  result.shown = line.shown;
  return result;
}

}  // namespace

std::string ReadCommandTail(int, const char* const*) {
  std::wstring_view tail = CommandTail(GetCommandLineW());
  return ToAnsi(tail.substr(0, MaxTailBytes));
}

// The tail is in the code page already.
std::string MessageCharacters(std::string_view tail_text) {
  return std::string(tail_text);
}

const bool TailKeepsQuotes = true;

std::string TailUtf8(const std::string& tail_part) {
  return shared::Narrow(shared::Widen(tail_part, CP_ACP));
}

Console OpenConsole() {
  Console console;
  HANDLE output = Output();
  if (output == nullptr || output == INVALID_HANDLE_VALUE) {
    console.output_error = EBADF;
  }
  HANDLE input = Input();
  console.input_closed = input == nullptr || input == INVALID_HANDLE_VALUE;
  console.output_is_terminal = IsConsole(output);
  console.input_is_terminal = IsConsole(input);
  console.colour =
      console.output_is_terminal && std::getenv("NO_COLOR") == nullptr;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (console.output_is_terminal && GetConsoleScreenBufferInfo(output, &info)) {
    if (console.colour) saved_attributes = info.wAttributes;
    console.columns = info.dwSize.X;
  }
  return console;
}

// Attributes belong to the console, not to the text, so what is pending
// must reach it in the colour it was written in.
void SetColour(Console& console, int attribute) {
  console.attribute = attribute;
  if (!console.colour) return;
  Flush(console);
  SetConsoleTextAttribute(Output(), static_cast<WORD>(attribute & 0x0F));
}

void Write(Console& console, std::string_view text) { console.pending += text; }

void LineEnd(Console& console, int count) {
  for (int i = 0; i < count; ++i) console.pending += "\r\n";
}

void Flush(Console& console) {
  if (!console.pending.empty()) {
    int error = console.output_is_terminal
                    ? WriteToConsole(shared::Widen(console.pending, CP_ACP))
                    : WriteBytes(Output(), console.pending);
    if (console.output_error == 0) console.output_error = error;
  }
  console.pending.clear();
}

void CloseConsole(Console& console) {
  Flush(console);
  if (console.colour) SetConsoleTextAttribute(Output(), saved_attributes);
}

void WriteError(std::string_view text) {
  HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
  if (errors != nullptr && errors != INVALID_HANDLE_VALUE) {
    WriteBytes(errors, std::string(text) + "\n");
  }
}

// The console delivers Ctrl+C and Ctrl+Break on a thread of their own;
// OnInterrupt records them, and the prompt's wait wakes on its event.
void GuardSignals() {
  interrupt_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // A parent that ignores Ctrl+C passes that on; talvor wants to hear it.
  SetConsoleCtrlHandler(nullptr, FALSE);
  SetConsoleCtrlHandler(OnInterrupt, TRUE);
}

bool StopCancelling() {
  cancelling = false;
  return interrupted == 0;
}

PromptResult ReadLine(Console& console) {
  Flush(console);
  if (Interactive(console)) return ReadKeys();
  PromptResult result = console.input_is_terminal
                            ? ReadConsoleLine()
                            : ReadStream(console.input_closed);
  Write(console, result.text);
  LineEnd(console);
  return result;
}

void WaitForKey(Console& console) {
  Flush(console);
  if (!Interactive(console)) return;
  for (;;) {
    INPUT_RECORD record;
    DWORD count = 0;
    if (!PeekConsoleInputW(Input(), &record, 1, &count)) return;
    if (count == 0) {
      if (WaitForSingleObject(Input(), INFINITE) != WAIT_OBJECT_0) return;
      continue;
    }
    // The key that ends the wait is read too, so that it is not left for
    // the command line (an x pressed here made the next command xcls).
    ReadConsoleInputW(Input(), &record, 1, &count);
    if (record.EventType == KEY_EVENT &&
        EndsKeyWait(ToKeyEvent(record.Event.KeyEvent))) {
      return;
    }
  }
}

}  // namespace talvor
