// SPDX-License-Identifier: GPL-3.0-or-later
// A second floor of the Windows window's first frame: a bare Win32 window
// of corvane's size, caption and manifest with the same standard controls
// as corvane's form, built from the same table of controls, each created
// at its place with its text, given the form's font, and the lists filled.
// It does none of corvane's own work: no font fitting, no list heights,
// no focus order, no red text, no icon. What it costs beyond
// bench_bare_window is what any window with these controls pays.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <cmath>
#include <string>
#include <string_view>

#include "core/controls.h"

namespace {

std::wstring Widen(std::string_view text) {
  std::wstring wide(text.size(), L'\0');
  wide.resize(static_cast<std::size_t>(MultiByteToWideChar(
      CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
      static_cast<int>(wide.size()))));
  return wide;
}

// The plain class and style of each kind of control.
const wchar_t* ClassOf(corvane::ControlKind kind, DWORD& style) {
  using corvane::ControlKind;
  switch (kind) {
    case ControlKind::kLabel:
      return L"STATIC";
    case ControlKind::kTextBox:
      style |= ES_AUTOHSCROLL | WS_TABSTOP;
      return L"EDIT";
    case ControlKind::kMultiLineTextBox:
      style |= ES_MULTILINE | WS_TABSTOP;
      return L"EDIT";
    case ControlKind::kComboBox:
      style |= CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP;
      return L"COMBOBOX";
    case ControlKind::kCheckBox:
      style |= BS_AUTOCHECKBOX | WS_TABSTOP;
      return L"BUTTON";
    case ControlKind::kPushButton:
      style |= BS_PUSHBUTTON | WS_TABSTOP;
      return L"BUTTON";
  }
  return L"STATIC";
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam,
                            LPARAM lparam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

int Pixels(int twips) { return MulDiv(twips, 96, 1440); }

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  INITCOMMONCONTROLSEX common{sizeof(common), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&common);
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = L"ControlsWindow";
  RegisterClassW(&window_class);
  RECT frame{0, 0, Pixels(corvane::kClientWidthTwips),
             Pixels(corvane::kClientHeightTwips)};
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  HWND window = CreateWindowExW(
      0, L"ControlsWindow", Widen(corvane::kFormCaption).c_str(),
      WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
      frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
      instance, nullptr);

  const auto make_font = [](double points) {
    return CreateFontW(-static_cast<int>(std::lround(points * 96 / 72)), 0, 0,
                       0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_SWISS,
                       Widen(corvane::kFormFontFace).c_str());
  };
  HFONT form_font = make_font(corvane::kFormFontPoints);
  HFONT warning_font = make_font(corvane::kWarningFontPoints);
  for (const corvane::Control& control : corvane::FormControls()) {
    DWORD style = WS_CHILD | (control.hidden ? 0 : WS_VISIBLE);
    const wchar_t* window_class_name = ClassOf(control.kind, style);
    const bool list = control.kind == corvane::ControlKind::kComboBox;
    const bool edit = control.kind == corvane::ControlKind::kTextBox ||
                      control.kind == corvane::ControlKind::kMultiLineTextBox;
    HWND child = CreateWindowExW(
        edit ? WS_EX_CLIENTEDGE : 0, window_class_name,
        Widen(control.text).c_str(), style, Pixels(control.twips.left),
        Pixels(control.twips.top), Pixels(control.twips.width),
        Pixels(control.twips.height) * (list ? 8 : 1), window, nullptr,
        instance, nullptr);
    HFONT font = control.font_points == corvane::kWarningFontPoints
                     ? warning_font
                     : form_font;
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    for (const corvane::ListEntry& entry :
         corvane::ListEntriesOf(control.name)) {
      SendMessageW(child, CB_ADDSTRING, 0,
                   reinterpret_cast<LPARAM>(Widen(entry.text).c_str()));
    }
    if (list) SendMessageW(child, CB_SETCURSEL, 0, 0);
  }
  ShowWindow(window, show);
  UpdateWindow(window);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
