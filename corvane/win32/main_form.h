// SPDX-License-Identifier: GPL-3.0-or-later
// The corvane window for Windows, in the system's own controls. Like the
// Qt window it holds no arithmetic: it builds its controls from the table
// in corvane/core/controls.h, and Command1_Click copies the controls into
// a corvane::Form, runs corvane::Calculate and copies the outcome back.
#ifndef CORVANE_WIN32_MAIN_FORM_H_
#define CORVANE_WIN32_MAIN_FORM_H_

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/controls.h"
#include "corvane/core/form.h"
#include "corvane/core/output_formats.h"

namespace corvane {

class MainForm {
 public:
  // Creates the window and its controls and runs Form_Load; the caller
  // shows the window.
  explicit MainForm(HINSTANCE instance);
  ~MainForm();
  MainForm(const MainForm&) = delete;
  MainForm& operator=(const MainForm&) = delete;

  HWND window() const { return window_; }
  // The tool tips of the controls, one tool for each control's window.
  HWND tooltips() const { return tooltips_; }
  // The window of a control in the table, by its name.
  HWND ControlWindow(std::string_view name) const;

  // The controls as the Calculate run sees them, and the way back.
  Form ReadForm() const;
  void WriteForm(const Form& form);

  // Hands one message of the thread's queue to the form: the form's own
  // keys first (Tab, Enter on the button), then the dialog keys, then the
  // usual translation and dispatch.
  void DispatchFormMessage(MSG& message);

 private:
  struct ControlWindowEntry {
    const Control* control;
    HWND window;
    bool red;
    bool marked;  // a number box the last run read as less than its text
  };

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam,
                                     LPARAM lparam);
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam,
                        LPARAM lparam);
  void HandleCommand(int id, int code);
  bool HandleFormKey(const MSG& message);

  void CreateControls();
  // Positions and fonts for the window's dots per inch.
  void PlaceControls();
  void MoveControl(const ControlWindowEntry& entry);
  static void SetClosedHeight(HWND combo, int height);
  // The largest form font, down to a smallest size, for which `fits`
  // holds.
  HFONT FittingFont(bool (MainForm::*fits)(HFONT) const);
  // Whether every caption of a label, check box or button shows whole in
  // its box in `font`.
  bool CaptionsFit(HFONT font) const;
  // Whether every entry of the two lists fits the list's field in `font`;
  // sets the font on the fields, whose margins follow it.
  bool ListEntriesFit(HFONT font) const;
  // Shows the warning line's caption at the largest size, down to
  // kWarningSmallestPoints, at which it fits its box on as many lines as
  // the box holds; what still does not fit ends in an ellipsis before the
  // count of more warnings.
  void FitWarningLine(const std::string& caption, const std::string& first);
  void AddTooltips();
  void SetTooltip(HWND control, const std::string& text);
  SIZE FrameSize() const;
  ControlWindowEntry* Find(std::string_view name);
  const ControlWindowEntry* Find(std::string_view name) const;
  void SetRed(std::string_view name, bool red);
  // Leaves a list with no selected entry once its field is typed into.
  void DropListSelection(HWND combo);

  void Form_Load();
  void Command1_Click();
  // One Calculate run from the controls as they stand, its outcome shown.
  RunOutcome Run();
  // Says why a run's words may not be copied or saved, when they may not.
  bool RefuseCopy(const RunOutcome& outcome);
  // Runs Calculate and puts the outcome on the clipboard in `format`.
  void CopyOutput(OutputFormat format);
  void Save_Click();

  HINSTANCE instance_;
  HWND window_ = nullptr;
  UINT dpi_ = 96;
  HFONT form_font_ = nullptr;
  HFONT list_font_ = nullptr;  // the two lists', fitted on their own
  HFONT warning_font_ = nullptr;
  HWND tooltips_ = nullptr;
  // The warning line's whole caption and its first warning, fitted again
  // when the dots per inch change.
  std::string warning_caption_;
  std::string warning_first_;
  HBRUSH marked_brush_ = nullptr;
  // Change notifications come only once the form is built.
  bool loaded_ = false;
  std::vector<ControlWindowEntry> controls_;
};

// Creates the form, shows it and runs its message loop until the window
// is closed; returns the exit status.
int WindowMain(HINSTANCE instance, int show);

}  // namespace corvane

#endif  // CORVANE_WIN32_MAIN_FORM_H_
