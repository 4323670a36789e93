// SPDX-License-Identifier: GPL-3.0-or-later
// talvor at a real console: keys typed as console input events, the
// report read back from the screen with its colours. These run only where
// this process has a console of its own (under Wine, on a terminal).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "talvor/tests/program_cases.h"

namespace talvor {
namespace {

constexpr SHORT kWidth = 80;
constexpr SHORT kHeight = 200;
constexpr WORD kStartAttributes = 0x1E;  // yellow on blue
// Only a guard against a hang: a run takes well under a second.
constexpr DWORD kHangMs = 60000;

INPUT_RECORD Key(WORD virtual_key, wchar_t character = 0, bool down = true,
                 DWORD control_keys = 0) {
  INPUT_RECORD record = {};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down;
  record.Event.KeyEvent.wRepeatCount = 1;
  record.Event.KeyEvent.wVirtualKeyCode = virtual_key;
  record.Event.KeyEvent.uChar.UnicodeChar = character;
  record.Event.KeyEvent.dwControlKeyState = control_keys;
  return record;
}

std::vector<INPUT_RECORD> Typed(std::wstring_view text) {
  std::vector<INPUT_RECORD> keys;
  for (wchar_t c : text) {
    WORD virtual_key = c >= L'a' && c <= L'z' ? c - 32 : c;
    keys.push_back(Key(virtual_key, c));
    keys.push_back(Key(virtual_key, c, false));
  }
  return keys;
}

INPUT_RECORD Mouse() {
  INPUT_RECORD record = {};
  record.EventType = MOUSE_EVENT;
  record.Event.MouseEvent.dwButtonState = FROM_LEFT_1ST_BUTTON_PRESSED;
  return record;
}

// Each row of the screen as text without its trailing blanks, and the
// attribute of its first character.
struct Row {
  std::string text;
  WORD attributes;
};

// The system's words for the failure of `call`, just made.
std::string LastFailure(std::string_view call) {
  return test_support::SystemFailure(call, GetLastError());
}

// Ctrl+C typed into the shared console goes to every process on it; the
// test's own must outlive it.
BOOL WINAPI KeepRunning(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

class ConsoleTest : public testing::Test {
 protected:
  void SetUp() override {
    input_ = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode;
    if (!GetConsoleMode(input_, &mode)) GTEST_SKIP() << "no console";
    input_mode_ = mode;
    SetConsoleCtrlHandler(KeepRunning, TRUE);
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    screen_ = CreateConsoleScreenBuffer(
        GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
        &inherit, CONSOLE_TEXTMODE_BUFFER, nullptr);
    ASSERT_NE(screen_, INVALID_HANDLE_VALUE)
        << LastFailure("CreateConsoleScreenBuffer");
    ASSERT_TRUE(SetConsoleScreenBufferSize(screen_, COORD{kWidth, kHeight}))
        << LastFailure("SetConsoleScreenBufferSize");
    ASSERT_TRUE(SetConsoleTextAttribute(screen_, kStartAttributes))
        << LastFailure("SetConsoleTextAttribute");
    ASSERT_TRUE(FlushConsoleInputBuffer(input_))
        << LastFailure("FlushConsoleInputBuffer");
  }
  void TearDown() override {
    if (screen_ != nullptr) CloseHandle(screen_);
    FlushConsoleInputBuffer(input_);
    SetConsoleMode(input_, input_mode_);
  }

  void Send(const std::vector<INPUT_RECORD>& events) {
    DWORD written = 0;
    ASSERT_TRUE(WriteConsoleInputW(input_, events.data(),
                                   static_cast<DWORD>(events.size()), &written))
        << LastFailure("WriteConsoleInputW");
    ASSERT_EQ(written, events.size());
  }

  std::vector<INPUT_RECORD> Pending() {
    DWORD count = 0;
    if (!GetNumberOfConsoleInputEvents(input_, &count)) {
      ADD_FAILURE() << LastFailure("GetNumberOfConsoleInputEvents");
    }
    std::vector<INPUT_RECORD> events(count + 1);
    if (!PeekConsoleInputW(input_, events.data(), count + 1, &count)) {
      ADD_FAILURE() << LastFailure("PeekConsoleInputW");
      count = 0;
    }
    events.resize(count);
    return events;
  }

  // Waits until the console holds no more input events, as the child has
  // read them all; false if it ended first or the time limit, which only
  // guards against a hang, passed.
  bool AwaitInputRead(const PROCESS_INFORMATION& process) {
    const ULONGLONG deadline = GetTickCount64() + kHangMs;
    for (;;) {
      DWORD count = 0;
      if (!GetNumberOfConsoleInputEvents(input_, &count)) {
        ADD_FAILURE() << LastFailure("GetNumberOfConsoleInputEvents");
        return false;
      }
      if (count == 0) return true;
      // The pause between looks is a wait on the child, so that its end
      // is seen at once.
      const DWORD waited = WaitForSingleObject(process.hProcess, 5);
      if (waited == WAIT_OBJECT_0 || GetTickCount64() > deadline) return false;
      if (waited == WAIT_FAILED) {
        ADD_FAILURE() << LastFailure("WaitForSingleObject");
        return false;
      }
    }
  }

  // Waits for talvor to end and returns its exit status, -1 if it had to
  // be ended after the time limit, which only guards against a hang.
  int Finish(PROCESS_INFORMATION& process) {
    int status = -1;
    const DWORD waited = WaitForSingleObject(process.hProcess, kHangMs);
    if (waited == WAIT_OBJECT_0) {
      DWORD code;
      if (GetExitCodeProcess(process.hProcess, &code)) {
        status = static_cast<int>(code);
      } else {
        ADD_FAILURE() << LastFailure("GetExitCodeProcess");
      }
    } else {
      if (waited == WAIT_FAILED) {
        ADD_FAILURE() << LastFailure("WaitForSingleObject");
      }
      TerminateProcess(process.hProcess, 99);
      WaitForSingleObject(process.hProcess, INFINITE);
    }
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return status;
  }

  std::vector<Row> Screen() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(screen_, &info)) {
      ADD_FAILURE() << LastFailure("GetConsoleScreenBufferInfo");
      return {};
    }
    std::vector<Row> rows;
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
      wchar_t text[kWidth];
      WORD attributes[kWidth];
      DWORD count = 0;
      ReadConsoleOutputCharacterW(screen_, text, kWidth, COORD{0, y}, &count);
      std::wstring wide(text, count);
      wide.erase(wide.find_last_not_of(L' ') + 1);
      ReadConsoleOutputAttribute(screen_, attributes, 1, COORD{0, y}, &count);
      rows.push_back({std::string(wide.begin(), wide.end()), attributes[0]});
    }
    return rows;
  }

  // The report as the screen must show it: the lines wrapped at the right
  // edge, without the blanks that end a row.
  static std::vector<std::string> ExpectedRows(const std::string& report) {
    std::vector<std::string> rows;
    size_t start = 0;
    for (size_t end; (end = report.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
      std::string line = report.substr(start, end - start);
      do {
        std::string row = line.substr(0, kWidth);
        row.erase(row.find_last_not_of(' ') + 1);
        rows.push_back(row);
        line.erase(0, kWidth);
      } while (!line.empty());
    }
    rows.push_back("");  // where the cursor stands at the end
    return rows;
  }

  HANDLE input_ = nullptr;
  DWORD input_mode_ = 0;
  HANDLE screen_ = nullptr;
  TempFolder folder_;
};

// The typed line is edited and echoed at the cursor; every row of the
// report reaches the screen in its colour on black; the key wait skips
// lone modifiers and releases and reads its key, which is not left for
// the command line; the console's own colours come back.
TEST_F(ConsoleTest, TypedMessageGivesTheReportInColourAndWaitsForAKey) {
  std::vector<INPUT_RECORD> keys = Typed(L"PI4 TESTX");
  keys.push_back(Key(VK_BACK, L'\b'));
  keys.push_back(Key(VK_LEFT));
  keys.push_back(Key(VK_ESCAPE, 0x1B));
  keys.push_back(Key(VK_RETURN, L'\r'));
  // What the key wait must pass over.
  keys.push_back(Key(VK_RETURN, L'\r', false));
  keys.push_back(Key(VK_SHIFT, 0, true, SHIFT_PRESSED));
  keys.push_back(Key(VK_CAPITAL));
  keys.push_back(Mouse());
  keys.push_back(Key('Q', L'q'));
  keys.push_back(Key('Z', L'z'));
  Send(keys);

  PROCESS_INFORMATION process =
      StartAtConsole(folder_.path, L"talvor", screen_);
  ASSERT_EQ(Finish(process), 0);

  std::vector<INPUT_RECORD> left = Pending();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].Event.KeyEvent.uChar.UnicodeChar, L'z');
  EXPECT_TRUE(left[0].Event.KeyEvent.bKeyDown);
  EXPECT_EQ(ReadFile(folder_.path / "PI4SYMBS.INC"), kPi4TestFile);

  std::vector<Row> screen = Screen();
  std::vector<std::string> expected = ExpectedRows(ExpectedReport(
      std::string("Message    PI4 TEST\r\n") + kPi4TestMessageLines, kNotice));
  std::vector<std::string> shown;
  for (const Row& row : screen) shown.push_back(row.text);
  EXPECT_EQ(shown, expected);

  struct Colour {
    std::string row;
    WORD attributes;
  };
  for (const Colour& c :
       std::vector<Colour>{{"Generate PI4 Symbols", 7},
                           {"Message    PI4 TEST", 7},
                           {" 2914980037877", 13},
                           {"Packed message    'PI4 TEST'", 3},
                           {"1010100110", 7},
                           {"Convolved data", 3},
                           {"Interleaver output", 3},
                           {"Symbols after merging", 3},
                           {"Packed Hex", 3},
                           {"0xAC, 0x37", 7},
                           {"Symbols left justified", 15},
                           {"Any key to finish...", 7}}) {
    auto row = std::find_if(screen.begin(), screen.end(), [&](const Row& r) {
      return r.text.starts_with(c.row);
    });
    ASSERT_NE(row, screen.end()) << c.row;
    EXPECT_EQ(row->attributes, c.attributes) << c.row;
  }
  CONSOLE_SCREEN_BUFFER_INFO info;
  GetConsoleScreenBufferInfo(screen_, &info);
  EXPECT_EQ(info.wAttributes, kStartAttributes);
}

// The slip of quotes around the whole message, said once, in the
// report's colours, as the row before the key wait.
TEST_F(ConsoleTest, QuotedMessageIsNamedBeforeTheKeyWait) {
  Send({Key('X', L'x')});
  PROCESS_INFORMATION process =
      StartAtConsole(folder_.path, L"talvor \"PI4 TEST\"", screen_);
  ASSERT_EQ(Finish(process), 0);
  std::vector<Row> screen = Screen();
  const std::string line =
      "Sent as ' PI4 TES': the quotes are part of the message; type talvor "
      "PI4 TEST";
  auto row = std::find_if(screen.begin(), screen.end(),
                          [&](const Row& r) { return r.text == line; });
  ASSERT_NE(row, screen.end());
  EXPECT_EQ(row->attributes, 15);
  ASSERT_NE(row + 1, screen.end());
  EXPECT_EQ((row + 1)->text, "Any key to finish...");
  EXPECT_EQ(std::count_if(screen.begin(), screen.end(),
                          [&](const Row& r) { return r.text == line; }),
            1);
}

// Nothing but a real key press ends the wait. The key wait reads one
// event at a time and takes the next only once it has passed over the one
// before, so a console that holds no more events means it has passed over
// all but the last; the last is a second Shift, which the first has shown
// to be passed over.
TEST_F(ConsoleTest, KeyWaitOutlastsModifiersAndReleases) {
  const std::vector<INPUT_RECORD> passed_over = {
      Key(VK_SHIFT),   Key(VK_CONTROL), Key(VK_MENU),   Key(VK_CAPITAL),
      Key(VK_NUMLOCK), Key(VK_SCROLL),  Key(VK_LSHIFT), Key('A', L'a', false),
      Mouse(),         Key(VK_SHIFT)};
  Send(passed_over);
  PROCESS_INFORMATION process =
      StartAtConsole(folder_.path, L"talvor PI4 TEST", screen_);
  const bool read_all = AwaitInputRead(process);
  EXPECT_TRUE(read_all) << "talvor left " << Pending().size() << " of the "
                        << passed_over.size() << " events unread";
  if (read_all) {
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 0), WAIT_TIMEOUT)
        << "talvor ended once it had read every event";
  }

  Send({Key('X', L'x')});
  EXPECT_EQ(Finish(process), 0);
  EXPECT_TRUE(Pending().empty());
}

// Ctrl+C at the prompt cancels the run as on POSIX: status 130, the file
// not written, and the report says so.
TEST_F(ConsoleTest, CtrlCAtThePromptCancels) {
  std::vector<INPUT_RECORD> keys = Typed(L"PI4");
  keys.push_back(Key('C', 0x03, true, LEFT_CTRL_PRESSED));
  // As talvor's prompt has the console: Ctrl+C a key, not a signal.
  SetConsoleMode(input_, input_mode_ & ~ENABLE_PROCESSED_INPUT);
  Send(keys);
  PROCESS_INFORMATION process =
      StartAtConsole(folder_.path, L"talvor", screen_);
  EXPECT_EQ(Finish(process), 130);
  EXPECT_FALSE(std::filesystem::exists(folder_.path / "PI4SYMBS.INC"));
  std::vector<Row> screen = Screen();
  EXPECT_TRUE(std::any_of(screen.begin(), screen.end(), [](const Row& r) {
    return r.text == "Cancelled; PI4SYMBS.INC not written";
  }));
}

// A note longer than the console's 80 columns breaks at words, each row
// within 79 columns, and reads as one line again.
TEST_F(ConsoleTest, NotesWrapAtWords) {
  Send({Key('X', L'x')});
  PROCESS_INFORMATION process = StartAtConsole(
      folder_.path, L"talvor --mode jt4 CQ DL0ABC/P JO62", screen_);
  ASSERT_EQ(Finish(process), 0);
  std::vector<Row> screen = Screen();
  auto row = std::find_if(screen.begin(), screen.end(), [](const Row& r) {
    return r.text.starts_with("Received as");
  });
  ASSERT_NE(row, screen.end());
  std::string note;
  int rows = 0;
  for (; row != screen.end() && !row->text.empty(); ++row, ++rows) {
    EXPECT_LT(row->text.size(), 80u) << row->text;
    note += (note.empty() ? "" : " ") + row->text;
  }
  EXPECT_GT(rows, 1);
  EXPECT_EQ(note,
            "Received as 'CQ DL0ABC/P', not as typed: a call with a prefix or "
            "suffix (DL0ABC/P) leaves no room for JO62; type 'CQ DL0ABC "
            "JO62' to send JO62 with the plain call");
}

// With NO_COLOR set, the report keeps the console's own colours.
TEST_F(ConsoleTest, NoColorKeepsTheConsolesColours) {
  Send({Key('X', L'x')});
  SetEnvironmentVariableW(L"NO_COLOR", L"1");
  PROCESS_INFORMATION process =
      StartAtConsole(folder_.path, L"talvor PI4 TEST", screen_);
  SetEnvironmentVariableW(L"NO_COLOR", nullptr);
  ASSERT_EQ(Finish(process), 0);
  std::vector<Row> screen = Screen();
  ASSERT_GT(screen.size(), 30u);
  for (const Row& row : screen) {
    if (!row.text.empty()) {
      EXPECT_EQ(row.attributes, kStartAttributes) << row.text;
    }
  }
}

}  // namespace
}  // namespace talvor
