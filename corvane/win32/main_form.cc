// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/main_form.h"

#include <commctrl.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "core/calculate.h"
#include "win32/control_windows.h"

namespace corvane {
namespace {

constexpr wchar_t kWindowClass[] = L"CorvaneMainForm";
// Control ids start above IDOK and IDCANCEL, which the dialog keys send.
constexpr int kFirstControlId = 100;
constexpr int kIconResource = 1;
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr DWORD kFrameStyle = WS_OVERLAPPEDWINDOW;

std::string WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1,
                    L'\0');
  text.resize(static_cast<std::size_t>(
      GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return Narrow(text);
}

void SetWindowTextUtf8(HWND window, const std::string& text) {
  SetWindowTextW(window, Widen(text).c_str());
}

void SetTextIfChanged(HWND window, const std::string& text) {
  if (WindowText(window) != text) SetWindowTextUtf8(window, text);
}

// Windows 10 tells each window its monitor's dots per inch; older systems
// have one figure for the whole screen.
UINT DpiOf(HWND window) {
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  static const auto get_dpi_for_window =
      reinterpret_cast<GetDpiForWindowFunction>(reinterpret_cast<void*>(
          GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (get_dpi_for_window != nullptr) return get_dpi_for_window(window);
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return static_cast<UINT>(dpi);
}

// The width of `text` in `font`, in pixels.
int TextWidth(HWND window, HFONT font, std::string_view text) {
  HDC dc = GetDC(window);
  HGDIOBJ old_font = SelectObject(dc, font);
  const std::wstring wide = Widen(text);
  SIZE size{};
  GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
  SelectObject(dc, old_font);
  ReleaseDC(window, dc);
  return static_cast<int>(size.cx);
}

// The edit field of a drop-down list.
HWND ListField(HWND combo) {
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  GetComboBoxInfo(combo, &info);
  return info.hwndItem;
}

// The form's own child that holds `window`: a list's field is a child of
// the list.
HWND FormChildOf(HWND form, HWND window) {
  while (window != nullptr && GetParent(window) != form) {
    window = GetParent(window);
  }
  return window;
}

}  // namespace

MainForm::MainForm(HINSTANCE instance) : instance_(instance) {
  INITCOMMONCONTROLSEX common{sizeof(common), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&common);

  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = instance_;
  window_class.hIcon =
      static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(kIconResource),
                                    IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
  window_class.hIconSm = static_cast<HICON>(LoadImageW(
      instance_, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
      GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = kWindowClass;
  RegisterClassExW(&window_class);  // fails harmlessly for a second form

  window_ =
      CreateWindowExW(0, kWindowClass, Widen(kFormCaption).c_str(), kFrameStyle,
                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                      CW_USEDEFAULT, nullptr, nullptr, instance_, this);
  dpi_ = DpiOf(window_);
  CreateControls();
  PlaceControls();
  const SIZE frame = FrameSize();
  SetWindowPos(window_, nullptr, 0, 0, frame.cx, frame.cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Form_Load();
  loaded_ = true;
  SetFocus(ControlWindow("Fout"));
}

MainForm::~MainForm() {
  if (window_ != nullptr) DestroyWindow(window_);
  DeleteObject(form_font_);
  DeleteObject(warning_font_);
}

void MainForm::CreateControls() {
  const std::span<const Control> table = FormControls();
  for (std::size_t k = 0; k < table.size(); ++k) {
    const Control& control = table[k];
    const WindowKind kind = KindOf(control);
    const DWORD visible = control.hidden ? 0 : WS_VISIBLE;
    HWND child = CreateWindowExW(
        kind.extended_style, kind.window_class, Widen(control.text).c_str(),
        WS_CHILD | visible | kind.style, 0, 0, 0, 0, window_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + k)),
        instance_, nullptr);
    for (const ListEntry& entry : ListEntriesOf(control.name)) {
      const LRESULT index =
          SendMessageW(child, CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(Widen(entry.text).c_str()));
      SendMessageW(child, CB_SETITEMDATA, static_cast<WPARAM>(index),
                   static_cast<LPARAM>(entry.item_data));
    }
    controls_.push_back({&control, child, control.red_text});
  }
  // The focus order is the order of the windows among their siblings.
  HWND previous = HWND_TOP;
  for (std::string_view name : FocusOrder()) {
    HWND child = ControlWindow(name);
    SetWindowPos(child, previous, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    previous = child;
  }
}

// Windows' own "MS Sans Serif" fits every caption at 8.25 points; a
// stand-in, Wine's for one, may be wider, and the form's font then
// shrinks a quarter point at a time until nothing is cut off. The boxes
// do not depend on the font, so they are placed first, the size is chosen
// by measuring the captions alone, and the font is set on the controls
// once.
void MainForm::PlaceControls() {
  for (const ControlWindowEntry& entry : controls_) {
    MoveControl(entry);
  }
  DeleteObject(form_font_);
  form_font_ = FittingFormFont();
  DeleteObject(warning_font_);
  warning_font_ = MakeFont(kWarningFontPoints, dpi_);
  for (const ControlWindowEntry& entry : controls_) {
    const Control& control = *entry.control;
    HFONT font =
        control.font_points == kWarningFontPoints ? warning_font_ : form_font_;
    SendMessageW(entry.window, WM_SETFONT, reinterpret_cast<WPARAM>(font),
                 FALSE);
    if (control.kind == ControlKind::kComboBox) {
      // The list's height follows from the font's, so it is set again.
      MoveControl(entry);
      SetClosedHeight(entry.window, TwipsToPixels(control.twips.height, dpi_));
    }
  }
  FitWarningFont();
  InvalidateRect(window_, nullptr, TRUE);
}

void MainForm::MoveControl(const ControlWindowEntry& entry) {
  const Control& control = *entry.control;
  const int left = TwipsToPixels(control.twips.left, dpi_);
  const int top = TwipsToPixels(control.twips.top, dpi_);
  const int width = TwipsToPixels(control.twips.width, dpi_);
  const int height = TwipsToPixels(control.twips.height, dpi_);
  // A list's window height is its height with the list dropped; its
  // closed height is set with the font.
  const int window_height =
      control.kind == ControlKind::kComboBox ? height * 8 : height;
  MoveWindow(entry.window, left, top, width, window_height, TRUE);
}

// The closed height of a list follows from the height of its field, so
// the field is sized to give the closed height of the table.
void MainForm::SetClosedHeight(HWND combo, int height) {
  // The field height read back need not be the one set, so the steps go
  // from the value set last.
  auto field = static_cast<int>(
      SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
  for (int attempt = 0; attempt < 4; ++attempt) {
    RECT closed;
    GetWindowRect(combo, &closed);
    const int off = height - (closed.bottom - closed.top);
    if (off == 0) break;
    field += off;
    SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
  }
}

HFONT MainForm::FittingFormFont() {
  constexpr double kSmallestPoints = 6.0;
  for (double points = kFormFontPoints;; points -= 0.25) {
    HFONT font = MakeFont(points, dpi_);
    // A field's margins follow its font; the list itself gets the font
    // that is chosen.
    for (const ControlWindowEntry& entry : controls_) {
      if (entry.control->kind != ControlKind::kComboBox) continue;
      SendMessageW(ListField(entry.window), WM_SETFONT,
                   reinterpret_cast<WPARAM>(font), FALSE);
    }
    if (points <= kSmallestPoints || CaptionsFit(font)) return font;
    DeleteObject(font);
  }
}

// The warning line keeps its 13.5 points for the run's warnings; a longer
// line, a failure for one, gets a smaller size, down to the form's, before
// it ends in an ellipsis.
void MainForm::FitWarningFont() {
  HWND warning = ControlWindow("Warning");
  const std::string caption = WindowText(warning);
  RECT box;
  GetClientRect(warning, &box);
  for (double points = kWarningFontPoints;; points -= 0.25) {
    DeleteObject(warning_font_);
    warning_font_ = MakeFont(points, dpi_);
    if (points <= kFormFontPoints ||
        TextWidth(warning, warning_font_, caption) <= box.right) {
      break;
    }
  }
  SendMessageW(warning, WM_SETFONT, reinterpret_cast<WPARAM>(warning_font_),
               TRUE);
}

bool MainForm::CaptionsFit(HFONT font) const {
  const auto width_of = [this, font](std::string_view text) {
    return TextWidth(window_, font, text);
  };
  bool fit = true;
  for (const ControlWindowEntry& entry : controls_) {
    const Control& control = *entry.control;
    if (control.font_points != kFormFontPoints) continue;
    RECT box;
    GetClientRect(entry.window, &box);
    int room = box.right;
    if (control.kind == ControlKind::kCheckBox) {
      room -=
          GetSystemMetrics(SM_CXMENUCHECK) + 2 * GetSystemMetrics(SM_CXEDGE);
    }
    if (control.kind == ControlKind::kComboBox) {
      // The entries must fit the list's field.
      HWND field = ListField(entry.window);
      GetClientRect(field, &box);
      const LRESULT margins = SendMessageW(field, EM_GETMARGINS, 0, 0);
      room = box.right - LOWORD(margins) - HIWORD(margins);
      for (const ListEntry& list_entry : ListEntriesOf(control.name)) {
        fit = fit && width_of(list_entry.text) <= room;
      }
      continue;
    }
    if (control.kind == ControlKind::kLabel ||
        control.kind == ControlKind::kCheckBox ||
        control.kind == ControlKind::kPushButton) {
      fit = fit && width_of(control.text) <= room;
    }
  }
  return fit;
}

SIZE MainForm::FrameSize() const {
  RECT frame{0, 0, TwipsToPixels(kClientWidthTwips, dpi_),
             TwipsToPixels(kClientHeightTwips, dpi_)};
  AdjustWindowRectEx(&frame, kFrameStyle, FALSE, 0);
  return {frame.right - frame.left, frame.bottom - frame.top};
}

MainForm::ControlWindowEntry* MainForm::Find(std::string_view name) {
  for (ControlWindowEntry& entry : controls_) {
    if (entry.control->name == name) return &entry;
  }
  return nullptr;
}

const MainForm::ControlWindowEntry* MainForm::Find(
    std::string_view name) const {
  for (const ControlWindowEntry& entry : controls_) {
    if (entry.control->name == name) return &entry;
  }
  return nullptr;
}

HWND MainForm::ControlWindow(std::string_view name) const {
  const ControlWindowEntry* entry = Find(name);
  return entry == nullptr ? nullptr : entry->window;
}

void MainForm::SetRed(std::string_view name, bool red) {
  ControlWindowEntry* entry = Find(name);
  if (entry == nullptr || entry->red == red) return;
  entry->red = red;
  InvalidateRect(entry->window, nullptr, TRUE);
}

namespace {

ComboBox ReadComboBox(HWND combo) {
  ComboBox box;
  box.text = WindowText(combo);
  box.list_index = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
  const auto count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int k = 0; k < count; ++k) {
    const auto length = static_cast<std::size_t>(
        SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(k), 0));
    std::wstring text(length + 1, L'\0');
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(k),
                 reinterpret_cast<LPARAM>(text.data()));
    text.resize(length);
    const LRESULT data =
        SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(k), 0);
    box.entries.push_back({Narrow(text), static_cast<std::int32_t>(data)});
  }
  return box;
}

}  // namespace

Form MainForm::ReadForm() const {
  const auto text = [this](std::string_view name) {
    return WindowText(ControlWindow(name));
  };
  const auto visible = [this](std::string_view name) {
    return (GetWindowLongW(ControlWindow(name), GWL_STYLE) & WS_VISIBLE) != 0;
  };
  Form form;
  for (const NumberField& field : kNumberFields) {
    form.*field.text = text(field.control);
  }
  form.JTMode = ReadComboBox(ControlWindow("JTMode"));
  form.Config = ReadComboBox(ControlWindow("Config"));
  form.Ref800 =
      SendMessageW(ControlWindow("Ref800"), BM_GETCHECK, 0, 0) == BST_CHECKED
          ? 1
          : 0;
  // The edit box keeps CR LF line ends, as the form's text has them.
  form.Text1 = text("Text1");
  form.Warning.visible = visible("Warning");
  form.Warning.caption = text("Warning");
  form.SSBCarrier.visible = visible("SSBCarrier");
  form.SSBCarrier.text = text("SSBCarrier");
  form.Label10_visible = visible("Label10");
  return form;
}

// Writes back only what a Calculate run may change: rewriting Fout, Mult
// or Fref would raise their change handlers.
void MainForm::WriteForm(const Form& form) {
  const auto show = [this](std::string_view name, bool visible) {
    ShowWindow(ControlWindow(name), visible ? SW_SHOWNA : SW_HIDE);
  };
  SetTextIfChanged(ControlWindow("RefTone"), form.RefTone);
  SetTextIfChanged(ControlWindow("Text1"), form.Text1);
  SetTextIfChanged(ControlWindow("Warning"), form.Warning.caption);
  FitWarningFont();
  show("Warning", form.Warning.visible);
  SetTextIfChanged(ControlWindow("SSBCarrier"), form.SSBCarrier.text);
  show("SSBCarrier", form.SSBCarrier.visible);
  show("Label10", form.Label10_visible);
}

void MainForm::DropListSelection(HWND combo) {
  if (SendMessageW(combo, CB_GETCURSEL, 0, 0) == CB_ERR) return;
  const std::string typed = WindowText(combo);
  const LRESULT selection = SendMessageW(combo, CB_GETEDITSEL, 0, 0);
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);  // empties it
  SetWindowTextUtf8(combo, typed);
  SendMessageW(combo, CB_SETEDITSEL, 0,
               MAKELPARAM(LOWORD(selection), HIWORD(selection)));
}

bool MainForm::HandleFormKey(const MSG& message) {
  if (message.message != WM_KEYDOWN) return false;
  HWND focus = FormChildOf(window_, message.hwnd);
  if (focus == nullptr) return false;
  const bool control_key = GetKeyState(VK_CONTROL) < 0;
  if (message.wParam == VK_TAB && !control_key) {
    // Every box of the form, Text1 too, hands Tab on to the next control;
    // hidden ones are passed over.
    const bool back = GetKeyState(VK_SHIFT) < 0;
    HWND next = GetNextDlgTabItem(window_, focus, back ? TRUE : FALSE);
    if (next == nullptr) return true;
    SetFocus(next);
    if (SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) {
      SendMessageW(next, EM_SETSEL, 0, -1);
    }
    return true;
  }
  if (message.wParam == VK_RETURN && focus == ControlWindow("Command1")) {
    Command1_Click();
    return true;
  }
  return false;
}

void MainForm::DispatchFormMessage(MSG& message) {
  if (HandleFormKey(message)) return;
  if (IsDialogMessageW(window_, &message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

LRESULT CALLBACK MainForm::WindowProc(HWND window, UINT message, WPARAM wparam,
                                      LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    auto* form = static_cast<MainForm*>(create->lpCreateParams);
    form->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form =
      reinterpret_cast<MainForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (form == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  return form->HandleMessage(window, message, wparam, lparam);
}

LRESULT MainForm::HandleMessage(HWND window, UINT message, WPARAM wparam,
                                LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      HandleCommand(LOWORD(wparam), HIWORD(wparam));
      return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
      auto* dc = reinterpret_cast<HDC>(wparam);
      auto* control = reinterpret_cast<HWND>(lparam);
      const bool edit = message == WM_CTLCOLOREDIT;
      for (const ControlWindowEntry& entry : controls_) {
        if (entry.window != control || !entry.red) continue;
        const int background = edit ? COLOR_WINDOW : COLOR_BTNFACE;
        SetTextColor(dc, kRed);
        SetBkColor(dc, GetSysColor(background));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(background));
      }
      break;
    }
    case WM_GETMINMAXINFO: {
      // The form is never smaller than its client area.
      auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
      const SIZE frame = FrameSize();
      limits->ptMinTrackSize = {frame.cx, frame.cy};
      return 0;
    }
    case WM_DPICHANGED: {
      dpi_ = HIWORD(wparam);
      PlaceControls();
      const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left,
                   suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_DESTROY:
      window_ = nullptr;
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

void MainForm::HandleCommand(int id, int code) {
  const std::size_t index = static_cast<std::size_t>(id - kFirstControlId);
  if (id < kFirstControlId || index >= controls_.size()) return;
  const ControlWindowEntry& entry = controls_[index];
  const std::string_view name = entry.control->name;
  if (code == EN_CHANGE && loaded_) {
    // A red box turns black at its first edit and stays black.
    SetRed(name, false);
  } else if (code == CBN_EDITCHANGE) {
    DropListSelection(entry.window);
  } else if (code == BN_CLICKED && name == "Command1") {
    Command1_Click();
  }
}

void MainForm::Form_Load() {
  const Form initial = InitialForm();
  SendMessageW(ControlWindow("JTMode"), CB_SETCURSEL,
               static_cast<WPARAM>(initial.JTMode.list_index), 0);
  SendMessageW(ControlWindow("Config"), CB_SETCURSEL,
               static_cast<WPARAM>(initial.Config.list_index), 0);
}

void MainForm::Command1_Click() {
  const RunOutcome outcome = Calculate(ReadForm());
  const Form shown = FormAfterRun(outcome);
  WriteForm(shown);
  if (outcome.failed_step != RunStep::kNone) {
    MessageBoxW(window_, Widen(shown.Warning.caption).c_str(),
                Widen(kFormCaption).c_str(), MB_OK | MB_ICONWARNING);
  }
}

int WindowMain(HINSTANCE instance, int show) {
  MainForm form(instance);
  ShowWindow(form.window(), show);
  UpdateWindow(form.window());
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    form.DispatchFormMessage(message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace corvane
