// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows window in-process, driven with real keyboard and mouse input
// (SendInput) through the form's own message dispatch. Under Wine it needs
// an X display; ./dev starts a virtual one.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "corvane/core/calculate.h"
#include "corvane/core/controls.h"
#include "corvane/core/form.h"
#include "corvane/core/output_formats.h"
#include "corvane/win32/main_form.h"
#include "shared/examples/corvane_listings.h"
#include "shared/text/utf16_windows.h"

namespace corvane {
namespace {

std::string Text(HWND window) {
  wchar_t text[4096];
  const int length = GetWindowTextW(window, text, 4096);
  return shared::Narrow(std::wstring_view(text, length));
}

// What the core renders for the initial form with the reference at 300
// MHz, with the CR LF line ends of the Windows clipboard.
std::string Rendered(OutputFormat format) {
  Form form = InitialForm();
  form.Fref = "300";
  std::string text;
  for (const char c : RenderOutput(format, Calculate(form))) {
    if (c == '\n' && (text.empty() || text.back() != '\r')) text += '\r';
    text += c;
  }
  return text;
}

std::string ClipboardText() {
  std::string text;
  if (!OpenClipboard(nullptr)) return "(no clipboard)";
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT); data != nullptr) {
    const auto* wide = static_cast<const wchar_t*>(GlobalLock(data));
    text = shared::Narrow(wide);
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}

// The save dialog's answer: the file name it types and accepts.
std::wstring g_save_as;
int g_save_dialogs = 0;

BOOL CALLBACK AnswerSaveDialog(HWND window, LPARAM) {
  if (!IsWindowVisible(window) || Text(window) != "Save the tuning words") {
    return TRUE;
  }
  ++g_save_dialogs;
  // The name field: cmb13 of the explorer dialog, else edt1.
  HWND field = GetDlgItem(window, 0x47c);
  if (field == nullptr) field = GetDlgItem(window, 0x480);
  SetWindowTextW(field, g_save_as.c_str());
  PostMessageW(window, WM_COMMAND, IDOK, 0);
  return FALSE;
}

void CALLBACK WatchForSaveDialog(HWND, UINT, UINT_PTR, DWORD) {
  EnumThreadWindows(GetCurrentThreadId(), AnswerSaveDialog, 0);
}

std::string ClassOf(HWND window) {
  wchar_t name[64];
  const int length = GetClassNameW(window, name, 64);
  std::string text(name, name + length);
  for (char& c : text) c = static_cast<char>(std::toupper(c));
  return text;
}

// The width of `text` in the control's own font, in pixels.
int TextWidth(HWND control, std::string_view text) {
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(
      dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  const std::wstring wide(text.begin(), text.end());
  SIZE size{};
  GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return static_cast<int>(size.cx);
}

// Whether a label's caption, drawn as the label draws it (its font, its
// alignment, broken at words) but without the label's clipping, leaves no
// ink outside the label's client area. A width from GetTextExtentPoint32
// is not enough: a stand-in face's hinted glyphs may reach past their
// advance, and a right-aligned caption then loses its last letter.
bool CaptionShowsWhole(HWND label) {
  RECT box;
  GetClientRect(label, &box);
  const LONG style = GetWindowLongW(label, GWL_STYLE);
  const LONG align = style & SS_TYPEMASK;
  UINT format = DT_WORDBREAK | DT_EXPANDTABS | DT_NOCLIP |
                (align == SS_RIGHT    ? DT_RIGHT
                 : align == SS_CENTER ? DT_CENTER
                                      : DT_LEFT);
  if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
  const int pad = 40;
  const int width = box.right + 2 * pad;
  const int height = box.bottom * 3;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap =
      CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
  HGDIOBJ old_font = SelectObject(
      dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
  RECT all = {0, 0, width, height};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  wchar_t text[512];
  const int length = GetWindowTextW(label, text, 512);
  RECT place = {pad, 0, pad + box.right, box.bottom};
  DrawTextW(dc, text, length, &place, format);
  GdiFlush();
  const auto* pixels = static_cast<const std::uint32_t*>(bits);
  bool whole = true;
  for (int y = 0; y < height && whole; ++y) {
    for (int x = 0; x < width && whole; ++x) {
      const bool inside = x >= pad && x < pad + box.right && y < box.bottom;
      whole = inside || (pixels[y * width + x] & 0xffffff) == 0xffffff;
    }
  }
  SelectObject(dc, old_font);
  SelectObject(dc, old_bitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return whole;
}

bool Visible(HWND window) {
  return (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0;
}

const char* ExpectedClass(ControlKind kind) {
  switch (kind) {
    case ControlKind::kLabel:
      return "STATIC";
    case ControlKind::kTextBox:
    case ControlKind::kMultiLineTextBox:
      return "EDIT";
    case ControlKind::kComboBox:
      return "COMBOBOX";
    case ControlKind::kCheckBox:
    case ControlKind::kPushButton:
      return "BUTTON";
  }
  return "";
}

// What the failure box said; the box is closed as soon as it shows.
std::string g_failure_box_text;
int g_failure_boxes = 0;

BOOL CALLBACK ReadBoxText(HWND child, LPARAM) {
  if (ClassOf(child) == "STATIC" && !Text(child).empty()) {
    g_failure_box_text = Text(child);
  }
  return TRUE;
}

BOOL CALLBACK CloseFailureBox(HWND window, LPARAM) {
  if (ClassOf(window) != "#32770" || !IsWindowVisible(window)) return TRUE;
  ++g_failure_boxes;
  EnumChildWindows(window, ReadBoxText, 0);
  PostMessageW(window, WM_COMMAND, IDOK, 0);
  return FALSE;
}

// Runs inside the box's own message loop.
void CALLBACK WatchForFailureBox(HWND, UINT, UINT_PTR, DWORD) {
  EnumThreadWindows(GetCurrentThreadId(), CloseFailureBox, 0);
}

class MainFormTest : public testing::Test {
 protected:
  void SetUp() override {
    HWND probe = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, nullptr,
                                 nullptr, nullptr, nullptr);
    if (probe == nullptr) {
      GTEST_SKIP() << "no window can be made: under Wine this needs an X "
                      "display in DISPLAY";
    }
    DestroyWindow(probe);
    form_ = std::make_unique<MainForm>(GetModuleHandleW(nullptr));
    ShowWindow(form_->window(), SW_SHOWNORMAL);
    SetForegroundWindow(form_->window());
    Pump();
    g_failure_box_text.clear();
    g_failure_boxes = 0;
  }

  void TearDown() override {
    form_.reset();
    Pump();
  }

  // Hands every message to the form until none has come for a while.
  void Pump() {
    for (int quiet = 0; quiet < 3;) {
      MSG message;
      if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // Timers (the failure box watch, the caret, the system's own
        // 0x118) tick on; their ticks are no news.
        if (message.message != WM_TIMER && message.message != 0x118) {
          quiet = 0;
        }
        if (message.message == WM_QUIT) continue;
        if (form_ != nullptr) {
          form_->DispatchFormMessage(message);
        } else {
          DispatchMessageW(&message);
        }
      } else {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        ++quiet;
      }
    }
  }

  HWND Window(const char* name) const { return form_->ControlWindow(name); }

  // The name of the control that has the focus; a list's field counts as
  // the list.
  std::string FocusName() const {
    HWND focus = GetFocus();
    for (const Control& control : FormControls()) {
      HWND window = Window(std::string(control.name).c_str());
      if (focus == window || (focus != nullptr && GetParent(focus) == window))
        return std::string(control.name);
    }
    return "(none)";
  }

  void Send(std::vector<INPUT> inputs) {
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    Pump();
  }

  void Key(WORD key, bool shift = false, WORD modifier = 0) {
    std::vector<INPUT> inputs;
    const auto add = [&inputs](WORD vk, DWORD flags) {
      INPUT input{};
      input.type = INPUT_KEYBOARD;
      input.ki.wVk = vk;
      input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
      input.ki.dwFlags = flags;
      inputs.push_back(input);
    };
    if (shift) add(VK_SHIFT, 0);
    if (modifier != 0) add(modifier, 0);
    add(key, 0);
    add(key, KEYEVENTF_KEYUP);
    if (modifier != 0) add(modifier, KEYEVENTF_KEYUP);
    if (shift) add(VK_SHIFT, KEYEVENTF_KEYUP);
    Send(inputs);
  }

  void Type(const std::string& text) {
    for (char c : text) {
      const SHORT key = VkKeyScanW(static_cast<wchar_t>(c));
      Key(LOBYTE(key), (HIBYTE(key) & 1) != 0);
    }
  }

  void Click(HWND target) {
    RECT rect;
    GetWindowRect(target, &rect);
    SetCursorPos((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    INPUT down{}, up{};
    down.type = up.type = INPUT_MOUSE;
    down.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    up.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    Send({down, up});
  }

  // Master Reference's initial 250 typed over with 300 at the keyboard.
  void TypeReference300() {
    SetFocus(Window("Fref"));
    Key(VK_END);
    for (int k = 0; k < 3; ++k) Key(VK_BACK);
    Type("300");
  }

  // Clicks Calculate while a timer closes the failure box, if one shows.
  void ClickCalculate() {
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, WatchForFailureBox);
    Click(Window("Command1"));
    Pump();
    KillTimer(nullptr, timer);
  }

  // The text colour the form gives the control when it is drawn.
  COLORREF TextColour(const char* name) {
    HWND control = Window(name);
    HDC dc = GetDC(control);
    const bool edit = ClassOf(control) == "EDIT";
    SendMessageW(form_->window(), edit ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC,
                 reinterpret_cast<WPARAM>(dc),
                 reinterpret_cast<LPARAM>(control));
    const COLORREF colour = GetTextColor(dc);
    ReleaseDC(control, dc);
    return colour;
  }

  // The background the form gives an edit box when it is drawn.
  COLORREF BackgroundColour(const char* name) {
    HWND control = Window(name);
    HDC dc = GetDC(control);
    SetBkColor(dc, RGB(1, 2, 3));
    SendMessageW(form_->window(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                 reinterpret_cast<LPARAM>(control));
    const COLORREF colour = GetBkColor(dc);
    ReleaseDC(control, dc);
    return colour;
  }

  // The tool tip's text for a control's window; "" for none.
  std::string Tooltip(HWND control) {
    wchar_t text[1024] = L"";
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.hwnd = form_->window();
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = text;
    SendMessageW(form_->tooltips(), TTM_GETTEXTW, std::size(text),
                 reinterpret_cast<LPARAM>(&tool));
    return shared::Narrow(text);
  }

  // The warning line's caption fits its box in the line's own font, on
  // the lines the box holds.
  bool WarningFits() {
    HWND warning = Window("Warning");
    RECT box;
    GetClientRect(warning, &box);
    HDC dc = GetDC(warning);
    HGDIOBJ old = SelectObject(
        dc, reinterpret_cast<HFONT>(SendMessageW(warning, WM_GETFONT, 0, 0)));
    wchar_t text[4096];
    const int length = GetWindowTextW(warning, text, 4096);
    RECT needed = {0, 0, box.right, 0};
    DrawTextW(dc, text, length, &needed,
              DT_CALCRECT | DT_WORDBREAK | DT_CENTER | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(warning, dc);
    return needed.right <= box.right && needed.bottom <= box.bottom;
  }

  std::unique_ptr<MainForm> form_;
};

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kMarked =
    RGB(kMarkedBox.red, kMarkedBox.green, kMarkedBox.blue);

TEST_F(MainFormTest, EveryControlAsTheTableHasIt) {
  ASSERT_EQ(Text(form_->window()), kFormCaption);
  RECT client;
  GetClientRect(form_->window(), &client);
  EXPECT_EQ(client.right, kClientWidthTwips / kTwipsPerPixel);
  EXPECT_EQ(client.bottom, kClientHeightTwips / kTwipsPerPixel);

  for (const Control& control : FormControls()) {
    const std::string name(control.name);
    SCOPED_TRACE(name);
    HWND window = Window(name.c_str());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(ClassOf(window), ExpectedClass(control.kind));
    const bool captioned = control.kind == ControlKind::kLabel ||
                           control.kind == ControlKind::kCheckBox ||
                           control.kind == ControlKind::kPushButton;
    EXPECT_EQ(Text(window), captioned ? AccessKeyCaption(control)
                                      : std::string(control.text));
    EXPECT_EQ(Visible(window), !control.hidden);
    RECT rect;
    GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, form_->window(), reinterpret_cast<POINT*>(&rect),
                    2);
    EXPECT_EQ(rect.left, control.twips.left / kTwipsPerPixel);
    EXPECT_EQ(rect.top, control.twips.top / kTwipsPerPixel);
    EXPECT_EQ(rect.right - rect.left, control.twips.width / kTwipsPerPixel);
    EXPECT_EQ(rect.bottom - rect.top, control.twips.height / kTwipsPerPixel);
    EXPECT_EQ(TextColour(name.c_str()) == kRed, control.red_text);
    EXPECT_EQ(Tooltip(window), control.tooltip);

    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)),
               sizeof(font), &font);
    EXPECT_EQ(std::wstring(font.lfFaceName), L"MS Sans Serif");
    // 13.5 points at 96 dots per inch for the warning line, at most 8.25
    // for the rest, smaller where a stand-in face would cut a caption off.
    if (control.name == "Warning") {
      EXPECT_EQ(font.lfHeight, -18);  // until a run gives it a caption
    } else {
      EXPECT_GE(font.lfHeight, -11);
      EXPECT_LE(font.lfHeight, -8);
    }
    if (control.kind == ControlKind::kLabel) {
      EXPECT_LE(TextWidth(window, control.text), rect.right - rect.left);
      EXPECT_TRUE(CaptionShowsWhole(window)) << control.text;
    }

    const std::vector<ListEntry>& entries = ListEntriesOf(control.name);
    if (control.kind == ControlKind::kComboBox) {
      ASSERT_EQ(SendMessageW(window, CB_GETCOUNT, 0, 0),
                static_cast<LRESULT>(entries.size()));
      // Each entry fits the list's field, which shows it in the list's
      // font.
      COMBOBOXINFO info{};
      info.cbSize = sizeof(info);
      ASSERT_TRUE(GetComboBoxInfo(window, &info));
      EXPECT_EQ(SendMessageW(info.hwndItem, WM_GETFONT, 0, 0),
                SendMessageW(window, WM_GETFONT, 0, 0));
      RECT field;
      GetClientRect(info.hwndItem, &field);
      const LRESULT margins = SendMessageW(info.hwndItem, EM_GETMARGINS, 0, 0);
      const int room = field.right - LOWORD(margins) - HIWORD(margins);
      for (std::size_t k = 0; k < entries.size(); ++k) {
        EXPECT_EQ(SendMessageW(window, CB_GETITEMDATA, k, 0),
                  entries[k].item_data);
        EXPECT_LE(TextWidth(info.hwndItem, entries[k].text), room)
            << entries[k].text;
      }
    }
  }
  const Form shown = form_->ReadForm();
  EXPECT_EQ(shown.JTMode.list_index, 3);
  EXPECT_EQ(shown.Config.list_index, 0);
  EXPECT_EQ(shown.JTMode.entries.size(), JTModeEntries().size());
  EXPECT_EQ(shown.Config.entries[1].text, "Reverse DDS");
  // Text1 wraps and has no scroll bars; Calculate is no default button.
  const LONG text1 = GetWindowLongW(Window("Text1"), GWL_STYLE);
  EXPECT_TRUE(text1 & ES_MULTILINE);
  EXPECT_FALSE(text1 & (WS_VSCROLL | WS_HSCROLL | ES_AUTOHSCROLL));
  EXPECT_EQ(GetWindowLongW(Window("Command1"), GWL_STYLE) & BS_TYPEMASK,
            BS_PUSHBUTTON);
  EXPECT_EQ(FocusName(), "Fout");
}

TEST_F(MainFormTest, AnEditTurnsThatBoxBlackAndEnterCalculates) {
  SetFocus(Window("Mult"));
  Key(VK_END);
  Type("5");
  Key(VK_BACK);
  EXPECT_EQ(Text(Window("Mult")), "24");
  EXPECT_NE(TextColour("Mult"), kRed);
  EXPECT_EQ(TextColour("Fout"), kRed);
  EXPECT_EQ(TextColour("Fref"), kRed);
  SetFocus(Window("RefTone"));
  Type("0");
  EXPECT_NE(TextColour("RefTone"), kRed);

  // Enter in any one-line field or list field runs Calculate.
  for (const Control& control : FormControls()) {
    if (control.kind != ControlKind::kTextBox &&
        control.kind != ControlKind::kComboBox) {
      continue;
    }
    SCOPED_TRACE(control.name);
    SetWindowTextW(Window("Text1"), L"");
    HWND field = Window(std::string(control.name).c_str());
    if (control.kind == ControlKind::kComboBox) {
      COMBOBOXINFO info{};
      info.cbSize = sizeof(info);
      GetComboBoxInfo(field, &info);
      field = info.hwndItem;
    }
    ShowWindow(Window("SSBCarrier"), SW_SHOWNA);
    SetFocus(field);
    Key(VK_RETURN);
    EXPECT_EQ(Text(Window("Text1")).rfind("FreqData", 0), 0u);
  }
  EXPECT_EQ(g_failure_boxes, 0);
}

TEST_F(MainFormTest, TabFollowsTheFocusOrderPastHiddenControls) {
  const auto walk = [this] {
    std::vector<std::string> seen;
    SetFocus(Window("Fout"));
    for (std::size_t k = 0; k < FocusOrder().size(); ++k) {
      seen.push_back(FocusName());
      Key(VK_TAB);
    }
    return seen;
  };
  std::vector<std::string> expected;
  for (std::string_view name : FocusOrder()) {
    if (name != "SSBCarrier") expected.emplace_back(name);
  }
  expected.push_back("Fout");  // round again
  EXPECT_EQ(walk(), expected);

  ClickCalculate();
  ASSERT_TRUE(Visible(Window("SSBCarrier")));
  const std::vector<std::string_view> order = FocusOrder();
  expected.assign(order.begin(), order.end());
  EXPECT_EQ(walk(), expected);
}

// Alt and a label's underlined letter go to the field beside it, in the
// order the form is seen; Alt+C presses Calculate.
TEST_F(MainFormTest, AltKeysTakeTheFocusToTheirFields) {
  const struct {
    WORD key;
    const char* field;
  } keys[] = {{'M', "Mult"},   {'R', "Fref"},   {'T', "RefTone"},
              {'A', "SpTone"}, {'N', "Config"}, {'O', "Fout"}};
  for (const auto& k : keys) {
    Key(k.key, false, VK_MENU);
    EXPECT_EQ(FocusName(), k.field);
  }
  Key('C', false, VK_MENU);
  EXPECT_EQ(Text(Window("Text1")).rfind("FreqData", 0), 0u);
}

TEST_F(MainFormTest, TypedReferenceAndAClickGiveTheListing) {
  SetFocus(Window("Mult"));
  Key(VK_TAB);  // into Fref, its text selected
  Type("300");
  ASSERT_EQ(Text(Window("Fref")), "300");
  ClickCalculate();
  EXPECT_EQ(Text(Window("Text1")), kFref300Listing);
  EXPECT_FALSE(Visible(Window("Warning")));
  EXPECT_TRUE(Visible(Window("Label10")));
  EXPECT_TRUE(Visible(Window("SSBCarrier")));
  EXPECT_EQ(Text(Window("SSBCarrier")), "2320.09873");
  EXPECT_EQ(g_failure_boxes, 0);
}

TEST_F(MainFormTest, SpaceAndEnterOnTheButtonCalculate) {
  for (WORD key : {VK_SPACE, VK_RETURN}) {
    SCOPED_TRACE(key);
    SetWindowTextW(Window("Text1"), L"");
    SetFocus(Window("Command1"));
    Key(key);
    EXPECT_EQ(Text(Window("Text1")), kDefaultListing);
    EXPECT_TRUE(Visible(Window("Warning")));
    // What to change is on the line, whole or cut, and it fits.
    EXPECT_EQ(Text(Window("Warning"))
                  .rfind("Ref too low, check values: Master Reference must "
                         "be above 276.2 MHz",
                         0),
              0u)
        << Text(Window("Warning"));
    EXPECT_TRUE(WarningFits());
  }
}

TEST_F(MainFormTest, ATypedSubmodeFailsAndAPickedOneWorks) {
  TypeReference300();
  SetFocus(Window("JTMode"));
  Key(VK_END);
  Key(VK_BACK);
  Type("Q");
  EXPECT_EQ(Text(Window("JTMode")), "Q");
  EXPECT_EQ(SendMessageW(Window("JTMode"), CB_GETCURSEL, 0, 0), CB_ERR);

  ClickCalculate();
  // The box names what to change, never the step.
  EXPECT_EQ(g_failure_boxes, 1);
  EXPECT_EQ(g_failure_box_text, "Pick a JT4 submode or PI4 from the list");
  EXPECT_TRUE(Visible(Window("Warning")));
  EXPECT_EQ(Text(Window("Warning")),
            "Calculate failed: Pick a JT4 submode or PI4 from the list");
  EXPECT_TRUE(WarningFits());

  // Picked from the dropped list with the keyboard: with no entry
  // selected, the first Down selects the first entry, three more the
  // fourth.
  SetFocus(Window("JTMode"));
  Key(VK_F4);
  for (int k = 0; k < 4; ++k) Key(VK_DOWN);
  Key(VK_RETURN);
  EXPECT_EQ(SendMessageW(Window("JTMode"), CB_GETCURSEL, 0, 0), 3);
  EXPECT_EQ(Text(Window("JTMode")), "D");
  ClickCalculate();
  EXPECT_EQ(g_failure_boxes, 1);
  EXPECT_EQ(Text(Window("Text1")), kFref300Listing);
  EXPECT_FALSE(Visible(Window("Warning")));
}

TEST_F(MainFormTest, AFieldNotWhollyANumberIsShownAndMarked) {
  const COLORREF base = BackgroundColour("Fout");
  TypeReference300();
  SetFocus(Window("Fout"));
  Key(VK_END);
  Key(VK_BACK);
  Key(VK_BACK);
  Type(",1");
  ASSERT_EQ(Text(Window("Fout")), "2320,1");
  Key(VK_RETURN);
  // Read as 2320: listed all the same, and said and marked.
  EXPECT_NE(Text(Window("Text1")).find("Tone 4  2320.0000000MHz"),
            std::string::npos);
  EXPECT_TRUE(Visible(Window("Warning")));
  EXPECT_EQ(Text(Window("Warning")),
            "Output Frequency \"2320,1\" was read as 2320");
  EXPECT_EQ(BackgroundColour("Fout"), kMarked);
  EXPECT_NE(BackgroundColour("Mult"), kMarked);
  EXPECT_EQ(g_failure_boxes, 0);

  Key(VK_BACK);
  Key(VK_BACK);
  Type(".1");
  Key(VK_RETURN);
  EXPECT_FALSE(Visible(Window("Warning")));
  EXPECT_EQ(BackgroundColour("Fout"), base);
}

TEST_F(MainFormTest, TheWarningLineShowsTheMostSeriousFirst) {
  // Submode A from the list by the keyboard, and the 800 Hz reference.
  SetFocus(Window("JTMode"));
  Key(VK_F4);
  for (int k = 0; k < 3; ++k) Key(VK_UP);  // from D
  Key(VK_RETURN);  // closes the list; it calculates nothing
  ASSERT_EQ(SendMessageW(Window("JTMode"), CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(Text(Window("Text1")), "");
  Click(Window("Ref800"));
  ClickCalculate();
  const std::string line = Text(Window("Warning"));
  EXPECT_EQ(line.rfind("Ref too low, check values: ", 0), 0u) << line;
  EXPECT_TRUE(line.ends_with("  (+2 more)")) << line;
  EXPECT_TRUE(WarningFits());
  const std::string all = Tooltip(Window("Warning"));
  EXPECT_EQ(all.rfind("Ref too low, check values: Master Reference must be "
                      "above 276.2 MHz",
                      0),
            0u)
      << all;
  EXPECT_NE(all.find("\r\nResolution too low for this mode: "),
            std::string::npos);
  EXPECT_NE(all.find("\r\nTone0 offset / wrong mode - check: "),
            std::string::npos);
}

TEST_F(MainFormTest, CopyButtonsPutTheFormatsOnTheClipboard) {
  TypeReference300();
  for (auto [button, format] : {std::pair{"CopyAsm", OutputFormat::kAsm},
                                std::pair{"CopyC", OutputFormat::kC}}) {
    SCOPED_TRACE(button);
    SetWindowTextW(Window("Text1"), L"");
    Click(Window(button));
    // Each runs Calculate first.
    EXPECT_EQ(Text(Window("Text1")), kFref300Listing);
    EXPECT_EQ(ClipboardText(), Rendered(format));
  }
}

// After a run that set words to 0, Copy and Save let nothing out: a box
// says which tones and what to change, the clipboard keeps what it had,
// no save dialog opens, and the listing stays in its box.
TEST_F(MainFormTest, CopyAndSaveRefuseWordsOfZero) {
  for (const char* button : {"CopyAsm", "CopyC", "Save"}) {
    SCOPED_TRACE(button);
    if (OpenClipboard(form_->window())) {
      EmptyClipboard();
      CloseClipboard();
    }
    g_failure_boxes = 0;
    // A save dialog would be closed as a box too, and say other words.
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, WatchForFailureBox);
    Click(Window(button));
    Pump();
    KillTimer(nullptr, timer);
    EXPECT_EQ(g_failure_boxes, 1);
    EXPECT_EQ(g_failure_box_text.rfind(
                  "Not copied or saved: the tuning words of tones 0, 1, 2, "
                  "3, 4, 5, 6 and 7 are 0",
                  0),
              0u)
        << g_failure_box_text;
    EXPECT_EQ(ClipboardText(), "");
    EXPECT_EQ(Text(Window("Text1")).rfind("FreqData", 0), 0u);
  }
}

// After a run that needs a look, the copy begins with its warnings as
// comments; the listing box keeps the listing alone.
TEST_F(MainFormTest, CopiedTextCarriesTheWarnings) {
  TypeReference300();
  SetFocus(Window("Fout"));
  Key(VK_END);
  Key(VK_BACK);
  Key(VK_BACK);
  Type(",1");
  Click(Window("CopyAsm"));
  EXPECT_EQ(ClipboardText().rfind("; WARNING: Output Frequency \"2320,1\" "
                                  "was read as 2320\r\nFreqData",
                                  0),
            0u)
      << ClipboardText();
  EXPECT_EQ(Text(Window("Text1")).find("WARNING"), std::string::npos);
  EXPECT_EQ(g_failure_boxes, 0);
}

// Beside the listing, each tone's frequency on the air and its error.
TEST_F(MainFormTest, OnAirColumnShowsEachTone) {
  EXPECT_EQ(Text(Window("OnAir")), "");
  TypeReference300();
  ClickCalculate();
  const std::string column = Text(Window("OnAir"));
  EXPECT_EQ(column.rfind("On the air, MHz    error\r\n"
                         "0  2320.0999416  +0.24 Hz\r\n"
                         "1  2320.0999802  -0.57 Hz\r\n",
                         0),
            0u)
      << column;
}

TEST_F(MainFormTest, SaveWritesTheChosenFormatToAFile) {
  TypeReference300();
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  const std::wstring base = std::wstring(folder) + L"corvane_save_" +
                            std::to_wstring(GetCurrentProcessId());
  const auto read = [](const std::wstring& path) {
    std::ifstream file(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  };
  // The format of the name's extension; a name without one gets the
  // chosen type's, the assembler include at first.
  for (auto [name, format] :
       {std::pair{L".h", OutputFormat::kC}, std::pair{L"", OutputFormat::kAsm},
        std::pair{L".json", OutputFormat::kJson}}) {
    g_save_as = base + name;
    g_save_dialogs = 0;
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, WatchForSaveDialog);
    Click(Window("Save"));
    Pump();
    KillTimer(nullptr, timer);
    EXPECT_EQ(g_save_dialogs, 1);
    const std::wstring path = base + (*name ? name : L".inc");
    std::string expected = RenderOutput(format, [] {
      Form form = InitialForm();
      form.Fref = "300";
      return Calculate(form);
    }());
    EXPECT_EQ(read(path), expected);
    DeleteFileW(path.c_str());
  }
  EXPECT_EQ(g_failure_boxes, 0);
}

TEST_F(MainFormTest, NeverSmallerThanTheForm) {
  SetWindowPos(form_->window(), nullptr, 0, 0, 100, 100,
               SWP_NOMOVE | SWP_NOZORDER);
  Pump();
  RECT client;
  GetClientRect(form_->window(), &client);
  EXPECT_GE(client.right, kClientWidthTwips / kTwipsPerPixel);
  EXPECT_GE(client.bottom, kClientHeightTwips / kTwipsPerPixel);
}

}  // namespace
}  // namespace corvane
