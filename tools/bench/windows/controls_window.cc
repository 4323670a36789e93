// SPDX-License-Identifier: GPL-3.0-or-later
// A second floor of the Windows window's first frame: a bare Win32 window
// of corvane's size, caption and manifest with the same standard controls
// as corvane's form, made from the same table of controls by the same
// code, each created at its place with its text, given the form's font,
// and the lists filled. It does none of corvane's own work: no font
// fitting, no list heights, no focus order, no red text, no icon. What it
// costs beyond bench_bare_window is what any window with these controls
// pays.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include "corvane/core/controls.h"
#include "corvane/win32/control_windows.h"

namespace {

constexpr UINT kDpi = 96;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam,
                            LPARAM lparam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  using corvane::TwipsToPixels;
  INITCOMMONCONTROLSEX common{sizeof(common), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&common);
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = L"ControlsWindow";
  RegisterClassW(&window_class);
  RECT frame{0, 0, TwipsToPixels(corvane::kClientWidthTwips, kDpi),
             TwipsToPixels(corvane::kClientHeightTwips, kDpi)};
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  HWND window = CreateWindowExW(
      0, L"ControlsWindow", shared::Widen(corvane::kFormCaption).c_str(),
      WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
      frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
      instance, nullptr);

  HFONT form_font = corvane::MakeFont(corvane::kFormFontPoints, kDpi);
  HFONT warning_font = corvane::MakeFont(corvane::kWarningFontPoints, kDpi);
  for (const corvane::Control& control : corvane::FormControls()) {
    const corvane::WindowKind kind = corvane::KindOf(control);
    const DWORD visible = control.hidden ? 0 : WS_VISIBLE;
    const bool list = control.kind == corvane::ControlKind::kComboBox;
    HWND child = CreateWindowExW(
        kind.extended_style, kind.window_class,
        shared::Widen(control.text).c_str(), WS_CHILD | visible | kind.style,
        TwipsToPixels(control.twips.left, kDpi),
        TwipsToPixels(control.twips.top, kDpi),
        TwipsToPixels(control.twips.width, kDpi),
        TwipsToPixels(control.twips.height, kDpi) * (list ? 8 : 1), window,
        nullptr, instance, nullptr);
    HFONT font = control.font_points == corvane::kWarningFontPoints
                     ? warning_font
                     : form_font;
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    for (const corvane::ListEntry& entry :
         corvane::ListEntriesOf(control.name)) {
      SendMessageW(child, CB_ADDSTRING, 0,
                   reinterpret_cast<LPARAM>(shared::Widen(entry.text).c_str()));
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
