// SPDX-License-Identifier: GPL-3.0-or-later
#include "corvane/win32/control_windows.h"

#include <cmath>

namespace corvane {

WindowKind KindOf(const Control& control) {
  switch (control.kind) {
    case ControlKind::kLabel: {
      // An ampersand marks the access key; in a caption without one it is
      // text.
      const DWORD prefix = control.access_key != 0 ? 0 : SS_NOPREFIX;
      DWORD align = control.alignment == Alignment::kRight    ? SS_RIGHT
                    : control.alignment == Alignment::kCentre ? SS_CENTER
                                                              : SS_LEFT;
      // SS_NOTIFY: a label gets the pointer, and so its tool tip; the
      // warning line wraps its caption at word breaks.
      return {L"STATIC", align | prefix | SS_NOTIFY, 0};
    }
    case ControlKind::kTextBox:
      return {L"EDIT", ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE};
    case ControlKind::kMultiLineTextBox:
      // Lines wrap at the box's width; no scroll bars.
      return {
          L"EDIT",
          ES_LEFT | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_TABSTOP,
          WS_EX_CLIENTEDGE};
    case ControlKind::kComboBox:
      return {L"COMBOBOX",
              CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 0};
    case ControlKind::kCheckBox:
      return {L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, 0};
    case ControlKind::kPushButton:
      // Not the default button: the form handles Enter in its fields.
      return {L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0};
  }
  return {L"STATIC", 0, 0};
}

int TwipsToPixels(int twips, UINT dpi) {
  return MulDiv(twips, static_cast<int>(dpi), 1440);
}

HFONT MakeFont(double points, UINT dpi) {
  const int height = -static_cast<int>(std::lround(points * dpi / 72.0));
  return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                     shared::Widen(kFormFontFace).c_str());
}

}  // namespace corvane
