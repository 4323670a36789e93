// SPDX-License-Identifier: GPL-3.0-or-later
#include "corvane/win32/main_form.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "corvane/core/calculate.h"
#include "shared/safe_file/safe_file.h"
#include "corvane/win32/control_windows.h"

namespace corvane {
namespace {

// Builds the main window from the control table and connects it to the calculation. A button or
// Enter leads to Run, which reads the child windows into a Form, passes it to Calculate and writes
// the resulting form back; copying and saving start with such a run and go on only if it
// succeeded. The controls_ list ties table rows, windows and command ids together by position.
// Sizes and fonts follow from dpi_, so a change of monitor repeats the placement with the new
// value.
constexpr wchar_t kWindowClass[] = L"CorvaneMainForm";
// Control ids start above IDOK and IDCANCEL, which the dialog keys send.
constexpr int kFirstControlId = 100;
constexpr int kIconResource = 1;
constexpr COLORREF kRed = RGB(kRedText.red, kRedText.green, kRedText.blue);
constexpr COLORREF kMarked =
    RGB(kMarkedBox.red, kMarkedBox.green, kMarkedBox.blue);
// Used both to create the window and to compute its outer size in FrameSize; the two must agree or
// the client area comes out wrong.
constexpr DWORD kFrameStyle = WS_OVERLAPPEDWINDOW;

std::string WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1,
                    L'\0');
  text.resize(static_cast<std::size_t>(
      GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return shared::Narrow(text);
}

void SetWindowTextUtf8(HWND window, const std::string& text) {
  SetWindowTextW(window, shared::Widen(text).c_str());
}

// Rewriting an edit box resets its caret and can raise a change notification, so an equal text is
// left alone.
void SetTextIfChanged(HWND window, const std::string& text) {
  if (WindowText(window) != text) SetWindowTextUtf8(window, text);
}

// Windows 10 tells each window its monitor's dots per inch; older systems
// have one figure for the whole screen.
UINT DpiOf(HWND window) {
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  // Looked up at run time because a direct import would keep the program from starting on a system
  // without this function. The static keeps the answer, null included, for later calls.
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
  const std::wstring wide = shared::Widen(text);
  SIZE size{};
  GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
  SelectObject(dc, old_font);
  ReleaseDC(window, dc);
  return static_cast<int>(size.cx);
}

// Whether `label`'s caption, drawn in `font` as the label draws it (its
// alignment, broken at words) but unclipped, leaves no ink outside `box`.
// The width GetTextExtentPoint32 gives is not enough: a stand-in face's
// hinted glyphs may reach past their advance, and the label, which places
// a right-aligned caption by that width, then cuts its last letter off.
bool CaptionShowsWhole(HWND label, HFONT font, const RECT& box) {
  const LONG style = GetWindowLongW(label, GWL_STYLE);
  const LONG align = style & SS_TYPEMASK;
  UINT format = DT_WORDBREAK | DT_EXPANDTABS | DT_NOCLIP |
                (align == SS_RIGHT    ? DT_RIGHT
                 : align == SS_CENTER ? DT_CENTER
                                      : DT_LEFT);
  if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
  // Room around the box for whatever spills over.
  const int pad = box.bottom;
  const int width = box.right + 2 * pad;
  const int height = 3 * box.bottom;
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
  HGDIOBJ old_font = SelectObject(dc, font);
  RECT all = {0, 0, width, height};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  const std::wstring text = shared::Widen(WindowText(label));
  RECT place = {pad, 0, pad + box.right, box.bottom};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &place, format);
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
  // For a list's inner field this climbs one step to the list. The form itself, or a window
  // outside it, climbs to null.
  while (window != nullptr && GetParent(window) != form) {
    window = GetParent(window);
  }
  return window;
}

}  // namespace

MainForm::MainForm(HINSTANCE instance) : instance_(instance) {
  INITCOMMONCONTROLSEX common{sizeof(common),
                              ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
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
      CreateWindowExW(0, kWindowClass, shared::Widen(kFormCaption).c_str(),
                      kFrameStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                      CW_USEDEFAULT, nullptr, nullptr, instance_, this);
  dpi_ = DpiOf(window_);
  marked_brush_ = CreateSolidBrush(kMarked);
  CreateControls();
  PlaceControls();
  AddTooltips();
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
  DeleteObject(list_font_);
  DeleteObject(warning_font_);
  DeleteObject(marked_brush_);
}

void MainForm::CreateControls() {
  const std::span<const Control> table = FormControls();
  for (std::size_t k = 0; k < table.size(); ++k) {
    const Control& control = table[k];
    const WindowKind kind = KindOf(control);
    const DWORD visible = control.hidden ? 0 : WS_VISIBLE;
    const bool captioned = control.kind == ControlKind::kLabel ||
                           control.kind == ControlKind::kCheckBox ||
                           control.kind == ControlKind::kPushButton;
    const std::string text =
        captioned ? AccessKeyCaption(control) : std::string(control.text);
    HWND child = CreateWindowExW(
        kind.extended_style, kind.window_class, shared::Widen(text).c_str(),
        WS_CHILD | visible | kind.style, 0, 0, 0, 0, window_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + k)),
        instance_, nullptr);
    for (const ListEntry& entry : ListEntriesOf(control.name)) {
      const LRESULT index = SendMessageW(
          child, CB_ADDSTRING, 0,
          reinterpret_cast<LPARAM>(shared::Widen(entry.text).c_str()));
      SendMessageW(child, CB_SETITEMDATA, static_cast<WPARAM>(index),
                   static_cast<LPARAM>(entry.item_data));
    }
    controls_.push_back({&control, child, control.red_text, false});
  }
  // The focus order is the order of the windows among their siblings; a
  // label stands just before the field its access key goes to.
  HWND previous = HWND_TOP;
  for (std::string_view name : TabOrder()) {
    HWND child = ControlWindow(name);
    SetWindowPos(child, previous, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    previous = child;
  }
}

// Windows' own "MS Sans Serif" fits every caption at 8.25 points; a
// stand-in, Wine's for one, may be wider, and a font then shrinks a
// quarter point at a time until nothing is cut off. The captions and the
// two lists' entries shrink each on their own: a list's field is the
// narrowest room on the form, and a smaller size for it alone leaves the
// captions at the size where the stand-in draws them best. The boxes do
// not depend on the font, so they are placed first, the sizes are chosen
// by measuring, and the fonts are set on the controls once.
void MainForm::PlaceControls() {
  for (const ControlWindowEntry& entry : controls_) {
    MoveControl(entry);
  }
  DeleteObject(form_font_);
  form_font_ = FittingFont(&MainForm::CaptionsFit);
  DeleteObject(list_font_);
  list_font_ = FittingFont(&MainForm::ListEntriesFit);
  DeleteObject(warning_font_);
  warning_font_ = MakeFont(kWarningFontPoints, dpi_);
  for (const ControlWindowEntry& entry : controls_) {
    const Control& control = *entry.control;
    HFONT font = control.font_points == kWarningFontPoints ? warning_font_
                 : control.kind == ControlKind::kComboBox    ? list_font_
                                                             : form_font_;
    SendMessageW(entry.window, WM_SETFONT, reinterpret_cast<WPARAM>(font),
                 FALSE);
    if (control.kind == ControlKind::kComboBox) {
      // The list's height follows from the font's, so it is set again.
      MoveControl(entry);
      SetClosedHeight(entry.window, TwipsToPixels(control.twips.height, dpi_));
    }
  }
  if (warning_caption_.empty()) {
    warning_caption_ = warning_first_ = WindowText(ControlWindow("Warning"));
  }
  FitWarningLine(warning_caption_, warning_first_);
  InvalidateRect(window_, nullptr, TRUE);
}

// Everything is computed from the table's twips, never from the present pixel size, so repeated
// moves gather no rounding error. At 96 dots per inch 315 twips are 21 pixels; a list of that
// height gets a window of 168, which leaves room for its dropped part.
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
    // If 21 pixels are wanted and the closed list measures 23, the difference of -2 takes a field
    // height of 15 to 13. Four attempts bound the loop in case the height never settles exactly.
    const int off = height - (closed.bottom - closed.top);
    if (off == 0) break;
    field += off;
    SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
  }
}

HFONT MainForm::FittingFont(bool (MainForm::*fits)(HFONT) const) {
  constexpr double kSmallestPoints = 6.0;
  for (double points = kFormFontPoints;; points -= 0.25) {
    HFONT font = MakeFont(points, dpi_);
    if (points <= kSmallestPoints || (this->*fits)(font)) return font;
    DeleteObject(font);
  }
}

void MainForm::FitWarningLine(const std::string& caption,
                              const std::string& first) {
  warning_caption_ = caption;
  warning_first_ = first;
  HWND warning = ControlWindow("Warning");
  RECT box;
  GetClientRect(warning, &box);
  const auto fits = [warning, &box](HFONT font, const std::string& text) {
    HDC dc = GetDC(warning);
    HGDIOBJ old_font = SelectObject(dc, font);
    const std::wstring wide = shared::Widen(text);
    RECT needed = {0, 0, box.right, 0};
    DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &needed,
              DT_CALCRECT | DT_WORDBREAK | DT_CENTER | DT_NOPREFIX);
    SelectObject(dc, old_font);
    ReleaseDC(warning, dc);
    return needed.right <= box.right && needed.bottom <= box.bottom;
  };
  for (double points = kWarningFontPoints;; points -= 0.25) {
    DeleteObject(warning_font_);
    warning_font_ = MakeFont(points, dpi_);
    if (points <= kWarningSmallestPoints || fits(warning_font_, caption)) {
      break;
    }
  }
  // "  (+2 more)" stays whole when the first warning has to be cut.
  const std::string more =
      caption.starts_with(first) ? caption.substr(first.size()) : "";
  std::string shown = caption;
  for (std::size_t keep = first.size(); keep > 0 && !fits(warning_font_, shown);
       --keep) {
    shown = first.substr(0, keep - 1) + "\u2026" + more;
  }
  SendMessageW(warning, WM_SETFONT, reinterpret_cast<WPARAM>(warning_font_),
               FALSE);
  SetTextIfChanged(warning, shown);
  InvalidateRect(warning, nullptr, TRUE);
}

void MainForm::AddTooltips() {
  // The tool tip window is owned by the form's window and is destroyed with it.
  tooltips_ = CreateWindowExW(
      WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
      WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP | TTS_NOFADE | TTS_NOANIMATE, 0,
      0, 0, 0, window_, nullptr, instance_, nullptr);
  // Wide enough for a warning, and broken at line ends.
  SendMessageW(tooltips_, TTM_SETMAXTIPWIDTH, 0,
               TwipsToPixels(kClientWidthTwips / 2, dpi_));
  for (const ControlWindowEntry& entry : controls_) {
    const Control& control = *entry.control;
    // The warning line's tool tip is set by each run.
    if (control.tooltip.empty() && control.name != "Warning") continue;
    SetTooltip(entry.window, std::string(control.tooltip));
    // The pointer over a list's field is over the field's own window.
    if (control.kind == ControlKind::kComboBox) {
      SetTooltip(ListField(entry.window), std::string(control.tooltip));
    }
  }
}

void MainForm::SetTooltip(HWND control, const std::string& text) {
  std::wstring wide = shared::Widen(text);
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = window_;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  TTTOOLINFOW known = tool;
  const bool added = SendMessageW(tooltips_, TTM_GETTOOLINFOW, 0,
                                  reinterpret_cast<LPARAM>(&known)) != 0;
  tool.lpszText = wide.data();
  SendMessageW(tooltips_, added ? TTM_UPDATETIPTEXTW : TTM_ADDTOOLW, 0,
               reinterpret_cast<LPARAM>(&tool));
}

bool MainForm::CaptionsFit(HFONT font) const {
  for (const ControlWindowEntry& entry : controls_) {
    const Control& control = *entry.control;
    if (control.font_points != kFormFontPoints) continue;
    RECT box;
    GetClientRect(entry.window, &box);
    switch (control.kind) {
      case ControlKind::kLabel:
        if (!CaptionShowsWhole(entry.window, font, box)) return false;
        break;
      case ControlKind::kCheckBox:
        box.right -=
            GetSystemMetrics(SM_CXMENUCHECK) + 2 * GetSystemMetrics(SM_CXEDGE);
        [[fallthrough]];
      case ControlKind::kPushButton:
        if (TextWidth(window_, font, control.text) > box.right) return false;
        break;
      default:
        break;
    }
  }
  return true;
}

bool MainForm::ListEntriesFit(HFONT font) const {
  for (const ControlWindowEntry& entry : controls_) {
    if (entry.control->kind != ControlKind::kComboBox) continue;
    // A field's margins follow its font; the list itself gets the font
    // that is chosen.
    HWND field = ListField(entry.window);
    SendMessageW(field, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    RECT box;
    GetClientRect(field, &box);
    const LRESULT margins = SendMessageW(field, EM_GETMARGINS, 0, 0);
    const int room = box.right - LOWORD(margins) - HIWORD(margins);
    for (const ListEntry& list_entry : ListEntriesOf(entry.control->name)) {
      if (TextWidth(window_, font, list_entry.text) > room) return false;
    }
  }
  return true;
}

// Grows the client size by the borders and title bar of the frame style; the FALSE says that there
// is no menu.
SIZE MainForm::FrameSize() const {
  RECT frame{0, 0, TwipsToPixels(kClientWidthTwips, dpi_),
             TwipsToPixels(kClientHeightTwips, dpi_)};
  AdjustWindowRectEx(&frame, kFrameStyle, FALSE, 0);
  return {frame.right - frame.left, frame.bottom - frame.top};
}

// Gives null for a name not in the table. The pointer stays good because controls_ grows only in
// CreateControls.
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
    box.entries.push_back(
        {shared::Narrow(text), static_cast<std::int32_t>(data)});
  }
  return box;
}

}  // namespace

Form MainForm::ReadForm() const {
  const auto text = [this](std::string_view name) {
    return WindowText(ControlWindow(name));
  };
  const auto visible = [this](std::string_view name) {
    // The control's own style bit is read because IsWindowVisible would also answer no while the
    // form itself is hidden.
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
  FitWarningLine(form.Warning.caption, form.Warnings.empty()
                                           ? form.Warning.caption
                                           : form.Warnings.front());
  std::string every;
  for (const std::string& warning : form.Warnings) {
    every += (every.empty() ? "" : "\r\n") + warning;
  }
  SetTooltip(ControlWindow("Warning"), every);
  show("Warning", form.Warning.visible);
  // A box read as less than its text is marked until a run reads it whole.
  for (const NumberField& field : kNumberFields) {
    ControlWindowEntry* entry = Find(field.control);
    const bool marked = std::ranges::find(form.MarkedBoxes, field.control) !=
                        form.MarkedBoxes.end();
    if (entry->marked == marked) continue;
    entry->marked = marked;
    InvalidateRect(entry->window, nullptr, TRUE);
  }
  SetTextIfChanged(ControlWindow("SSBCarrier"), form.SSBCarrier.text);
  show("SSBCarrier", form.SSBCarrier.visible);
  show("Label10", form.Label10_visible);
  SetTextIfChanged(ControlWindow("OnAir"), form.OnAir);
}

// Once the user edits a list's text, the old selection no longer describes it, and ReadComboBox
// should see -1. Clearing the selection also clears the field, so the text and the caret are saved
// first and put back. A further call finds nothing selected and returns at once.
void MainForm::DropListSelection(HWND combo) {
  if (SendMessageW(combo, CB_GETCURSEL, 0, 0) == CB_ERR) return;
  const std::string typed = WindowText(combo);
  const LRESULT selection = SendMessageW(combo, CB_GETEDITSEL, 0, 0);
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);  // empties it
  SetWindowTextUtf8(combo, typed);
  SendMessageW(combo, CB_SETEDITSEL, 0,
               MAKELPARAM(LOWORD(selection), HIWORD(selection)));
}

// Returns true when the key has been dealt with; false passes the message on to the normal dialog
// handling. Keys typed in a list arrive at its inner field, so the focus is first traced to the
// form's own child.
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
    // Boxes that hold selectable text have all of it selected on arrival, as in a dialog, so
    // typing replaces it.
    if (SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) {
      SendMessageW(next, EM_SETSEL, 0, -1);
    }
    return true;
  }
  if (message.wParam != VK_RETURN) return false;
  // Enter on a button presses it; Enter in any one-line field or list
  // field runs Calculate, unless it closes a dropped list.
  for (const ControlWindowEntry& entry : controls_) {
    if (entry.window != focus) continue;
    switch (entry.control->kind) {
      case ControlKind::kPushButton:
        // Takes the same path as a mouse click, by way of the button's id.
        HandleCommand(GetDlgCtrlID(focus), BN_CLICKED);
        return true;
      case ControlKind::kComboBox:
        if (SendMessageW(focus, CB_GETDROPPEDSTATE, 0, 0)) return false;
        [[fallthrough]];
      case ControlKind::kTextBox:
        Command1_Click();
        return true;
      // A multi-line box gets here and keeps Enter for its line breaks.
      default:
        return false;
    }
  }
  return false;
}

// The form's own keys come first because IsDialogMessageW would otherwise act on Tab and Enter
// itself. What that call handles it also dispatches, so the message must not be dispatched a
// second time.
void MainForm::DispatchFormMessage(MSG& message) {
  if (HandleFormKey(message)) return;
  if (IsDialogMessageW(window_, &message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

// Windows calls this without an object, so the object's address travels in the window's user data,
// stored at WM_NCCREATE. Messages that arrive before then find null there and get the default
// handling.
LRESULT CALLBACK MainForm::WindowProc(HWND window, UINT message, WPARAM wparam,
                                      LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    auto* form = static_cast<MainForm*>(create->lpCreateParams);
    // Set here because handlers can run before CreateWindowExW has returned the handle to the
    // constructor.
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
        if (entry.window != control || (!entry.red && !entry.marked)) continue;
        const int background = edit ? COLOR_WINDOW : COLOR_BTNFACE;
        if (entry.red) SetTextColor(dc, kRed);
        if (entry.marked) {
          SetBkColor(dc, kMarked);
          return reinterpret_cast<LRESULT>(marked_brush_);
        }
        SetBkColor(dc, GetSysColor(background));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(background));
      }
      break;
    }
    case WM_NEXTDLGCTL: {
      // The dialog keys (IsDialogMessage) move the focus with this, as a
      // dialog's own window procedure would: a label's access key sends
      // the label, then "the next one", which is the field after it.
      HWND next = lparam != 0
                      ? reinterpret_cast<HWND>(wparam)
                      : GetNextDlgTabItem(window_, GetFocus(), wparam != 0);
      if (next != nullptr) SetFocus(next);
      return 0;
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

// Turns the id back into a position in controls_, so 102 means entry 2. Ids below 100 are dropped,
// among them the IDOK and IDCANCEL of the dialog keys. A click on a label carries the same code as
// a click on a button, so the name is compared as well.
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
  } else if (code == BN_CLICKED && name == "CopyAsm") {
    CopyOutput(OutputFormat::kAsm);
  } else if (code == BN_CLICKED && name == "CopyC") {
    CopyOutput(OutputFormat::kC);
  } else if (code == BN_CLICKED && name == "Save") {
    Save_Click();
  }
}

// Only the two list selections are set here; the other starting texts come from the table in
// CreateControls.
void MainForm::Form_Load() {
  const Form initial = InitialForm();
  SendMessageW(ControlWindow("JTMode"), CB_SETCURSEL,
               static_cast<WPARAM>(initial.JTMode.list_index), 0);
  SendMessageW(ControlWindow("Config"), CB_SETCURSEL,
               static_cast<WPARAM>(initial.Config.list_index), 0);
}

RunOutcome MainForm::Run() {
  RunOutcome outcome = Calculate(ReadForm());
  WriteForm(FormAfterRun(outcome));
  if (outcome.failed_step != RunStep::kNone) {
    MessageBoxW(window_, shared::Widen(FailureMessage(outcome)).c_str(),
                shared::Widen(kFormCaption).c_str(), MB_OK | MB_ICONWARNING);
  }
  return outcome;
}

void MainForm::Command1_Click() { Run(); }

// Words of 0 put nothing on the air; they stay in the listing, with the
// warning that says what to change, but do not leave the program.
bool MainForm::RefuseCopy(const RunOutcome& outcome) {
  const std::string refusal = CopyRefusal(outcome);
  if (refusal.empty()) return false;
  MessageBoxW(window_, shared::Widen(refusal).c_str(),
              shared::Widen(kFormCaption).c_str(), MB_OK | MB_ICONWARNING);
  return true;
}

// The clipboard's text has CR LF line ends, as Windows programs expect.
void MainForm::CopyOutput(OutputFormat format) {
  const RunOutcome outcome = Run();
  if (outcome.failed_step != RunStep::kNone || RefuseCopy(outcome)) return;
  std::wstring text;
  for (const wchar_t c : shared::Widen(RenderOutput(format, outcome))) {
    if (c == L'\n' && (text.empty() || text.back() != L'\r')) text += L'\r';
    text += c;
  }
  if (!OpenClipboard(window_)) return;
  EmptyClipboard();
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes); memory != nullptr) {
    std::memcpy(GlobalLock(memory), text.c_str(), bytes);
    GlobalUnlock(memory);
    if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
  }
  CloseClipboard();
}

// The run it saves is the one made when Save was pressed; the format is
// the one the name's extension stands for, else the chosen type's, whose
// extension a name without one gets.
void MainForm::Save_Click() {
  const RunOutcome outcome = Run();
  if (outcome.failed_step != RunStep::kNone || RefuseCopy(outcome)) return;
  std::wstring filter;
  for (const SaveChoice& choice : kSaveChoices) {
    const std::wstring pattern = L"*." + shared::Widen(choice.extension);
    filter += shared::Widen(choice.label) + L" (" + pattern + L")" + L'\0' +
              pattern + L'\0';
  }
  filter += L'\0';
  wchar_t name[MAX_PATH] = L"";
  const std::wstring title = L"Save the tuning words";
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = window_;
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = name;
  dialog.nMaxFile = MAX_PATH;
  dialog.lpstrTitle = title.c_str();
  dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR |
                 OFN_HIDEREADONLY | OFN_EXPLORER;
  if (!GetSaveFileNameW(&dialog)) return;
  const SaveChoice& choice =
      kSaveChoices[dialog.nFilterIndex >= 1 &&
                           dialog.nFilterIndex <= std::size(kSaveChoices)
                       ? dialog.nFilterIndex - 1
                       : 0];
  std::string path = shared::Narrow(name);
  const std::size_t base = path.find_last_of("\\/");
  if (path.find('.', base == std::string::npos ? 0 : base) ==
      std::string::npos) {
    path += "." + std::string(choice.extension);
  }
  const std::string error =
      safe_file::SaveFile(path, RenderOutput(FormatForFile(path, choice.format), outcome));
  if (!error.empty()) {
    MessageBoxW(window_,
                shared::Widen("Cannot save " + path + ": " + error).c_str(),
                shared::Widen(kFormCaption).c_str(), MB_OK | MB_ICONWARNING);
  }
}

int WindowMain(HINSTANCE instance, int show) {
  MainForm form(instance);
  ShowWindow(form.window(), show);
  UpdateWindow(form.window());
  MSG message;
  // GetMessageW gives 0 for the quit message and -1 for an error; both end the loop.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    form.DispatchFormMessage(message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace corvane
