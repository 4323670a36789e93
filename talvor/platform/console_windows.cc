#include <windows.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "core/console_keys.h"
#include "core/line_input.h"
#include "platform/console.h"
#include "platform/windows_errors.h"

namespace talvor {
namespace {

WORD saved_attributes = 7;

HANDLE Input() { return GetStdHandle(STD_INPUT_HANDLE); }
HANDLE Output() { return GetStdHandle(STD_OUTPUT_HANDLE); }

bool IsConsole(HANDLE handle) {
  DWORD mode;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetConsoleMode(handle, &mode);
}

std::wstring Widen(std::string_view text, UINT code_page) {
  if (text.empty()) return {};
  int size = MultiByteToWideChar(code_page, 0, text.data(),
                                 static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()),
                      wide.data(), size);
  return wide;
}

std::string ToAnsi(std::wstring_view wide) {
  if (wide.empty()) return {};
  int size =
      WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                          nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                      text.data(), size, nullptr, nullptr);
  return text;
}

// The console shows UTF-16; its own code page is the OEM one, which would
// garble any 8-bit character of the ANSI code page written as bytes.
void WriteToConsole(std::wstring_view text) {
  while (!text.empty()) {
    DWORD written = 0;
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(text.size(), 8192));
    if (!WriteConsoleW(Output(), text.data(), chunk, &written, nullptr) ||
        written == 0) {
      return;
    }
    text.remove_prefix(written);
  }
}

// Redirected, the report is the exact bytes, CR LF as written.
void WriteBytes(std::string_view text) {
  while (!text.empty()) {
    DWORD written = 0;
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(text.size(), 1 << 20));
    if (!WriteFile(Output(), text.data(), chunk, &written, nullptr) ||
        written == 0) {
      return;
    }
    text.remove_prefix(written);
  }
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
    WriteToConsole(Widen(utf8.substr(0, erase), CP_UTF8));
    EraseBehindCursor();
    utf8.remove_prefix(erase + 3);
  }
  WriteToConsole(Widen(utf8, CP_UTF8));
}

KeyEvent ToKeyEvent(const KEY_EVENT_RECORD& record) {
  return KeyEvent{record.bKeyDown != FALSE, record.wVirtualKeyCode,
                  static_cast<char16_t>(record.uChar.UnicodeChar),
                  record.dwControlKeyState, record.wRepeatCount};
}

BOOL WINAPI IgnoreInterrupt(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

bool Interactive(const Console& console) {
  return console.input_is_terminal && console.colour;
}

// The prompt at a console that also shows the report: keys one by one,
// echoed at the cursor.
std::string ReadKeys(int& error) {
  KeyedLine keyed;
  while (!keyed.line.done) {
    INPUT_RECORD record;
    DWORD count = 0;
    if (!ReadConsoleInputW(Input(), &record, 1, &count)) {
      error = ErrnoOf(GetLastError());
      WriteEcho(FinishLine(keyed.line));
      break;
    }
    if (count == 1 && record.EventType == KEY_EVENT) {
      WriteEcho(TypeKey(keyed, ToKeyEvent(record.Event.KeyEvent)));
    }
  }
  return ToAnsi(Widen(keyed.line.shown, CP_UTF8));
}

// The console's own line editing, for a console whose report goes
// elsewhere; its line is UTF-16 and runs through the same rules.
std::string ReadConsoleLine(int& error) {
  LineInput line;
  while (!line.done) {
    wchar_t buffer[256];
    DWORD count = 0;
    SetLastError(ERROR_SUCCESS);
    BOOL read = ReadConsoleW(Input(), buffer, 256, &count, nullptr);
    // Ctrl+C breaks off the read; at the prompt it is just ignored.
    if (GetLastError() == ERROR_OPERATION_ABORTED) continue;
    if (!read) {
      error = ErrnoOf(GetLastError());
      count = 0;
    }
    if (count == 0) {
      FinishLine(line);
      break;
    }
    std::wstring_view wide(buffer, count);
    int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), count, nullptr, 0,
                                   nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), count, utf8.data(), size,
                        nullptr, nullptr);
    for (char b : utf8) EditLine(line, static_cast<unsigned char>(b));
  }
  return ToAnsi(Widen(line.shown, CP_UTF8));
}

// A pipe or file: the same bytes, the same rules as on POSIX. A pipe
// whose writer has gone is the end of the input, not a fault.
std::string ReadStream(int& error) {
  LineInput line;
  while (!line.done) {
    char byte;
    DWORD count = 0;
    if (!ReadFile(Input(), &byte, 1, &count, nullptr)) {
      DWORD failure = GetLastError();
      if (failure != ERROR_BROKEN_PIPE) error = ErrnoOf(failure);
      count = 0;
    }
    if (count == 0) {
      FinishLine(line);
    } else {
      EditLine(line, static_cast<unsigned char>(byte));
    }
  }
  return line.text;
}

}  // namespace

std::string ReadCommandTail(int, const char* const*) {
  return ToAnsi(CommandTail(GetCommandLineW()));
}

Console OpenConsole() {
  Console console;
  console.colour = IsConsole(Output());
  console.input_is_terminal = IsConsole(Input());
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (console.colour && GetConsoleScreenBufferInfo(Output(), &info)) {
    saved_attributes = info.wAttributes;
  }
  return console;
}

// Attributes belong to the console, not to the text, so what is pending
// must reach it in the colour it was written in.
void SetColour(Console& console, int attribute) {
  if (!console.colour) return;
  Flush(console);
  SetConsoleTextAttribute(Output(), static_cast<WORD>(attribute & 0x0F));
}

void Write(Console& console, std::string_view text) { console.pending += text; }

void LineEnd(Console& console, int count) {
  for (int i = 0; i < count; ++i) console.pending += "\r\n";
}

void Flush(Console& console) {
  if (console.colour) {
    WriteToConsole(Widen(console.pending, CP_ACP));
  } else {
    WriteBytes(console.pending);
  }
  console.pending.clear();
}

void CloseConsole(Console& console) {
  Flush(console);
  if (console.colour) SetConsoleTextAttribute(Output(), saved_attributes);
}

void GuardSignals() { SetConsoleCtrlHandler(IgnoreInterrupt, TRUE); }

std::string ReadLine(Console& console, int& error) {
  Flush(console);
  if (Interactive(console)) return ReadKeys(error);
  std::string text =
      console.input_is_terminal ? ReadConsoleLine(error) : ReadStream(error);
  Write(console, text);
  LineEnd(console);
  return text;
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
    if (record.EventType == KEY_EVENT &&
        EndsKeyWait(ToKeyEvent(record.Event.KeyEvent))) {
      return;
    }
    ReadConsoleInputW(Input(), &record, 1, &count);
  }
}

}  // namespace talvor
