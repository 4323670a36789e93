// SPDX-License-Identifier: GPL-3.0-or-later
// The system's own window for each control of the table in
// core/controls.h: its class, styles, place and font. The form builds its
// controls with these, and so does the benchmark that stands for any
// window of the same controls, so that both create the same windows.
#ifndef CORVANE_WIN32_CONTROL_WINDOWS_H_
#define CORVANE_WIN32_CONTROL_WINDOWS_H_

#include <windows.h>

#include <string>
#include <string_view>

#include "corvane/core/controls.h"
#include "shared/text/utf16_windows.h"

namespace corvane {

struct WindowKind {
  const wchar_t* window_class;
  DWORD style;
  DWORD extended_style;
};

// The window class and styles of a control; WS_CHILD and WS_VISIBLE are
// the caller's.
WindowKind KindOf(const Control& control);

// Twips at the given dots per inch: 1440 twips make an inch.
int TwipsToPixels(int twips, UINT dpi);

// The form's face at `points` for the given dots per inch.
HFONT MakeFont(double points, UINT dpi);

}  // namespace corvane

#endif  // CORVANE_WIN32_CONTROL_WINDOWS_H_
