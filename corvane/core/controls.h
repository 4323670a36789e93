// SPDX-License-Identifier: GPL-3.0-or-later
// The controls of MainForm as data: every window layer builds its form by
// walking this table, and its tests check the built window against it.
// Positions are in twips, 1/1440 inch, measured from the top-left corner
// of the client area; at 96 dots per inch 15 twips make one pixel.
#ifndef CORVANE_CORE_CONTROLS_H_
#define CORVANE_CORE_CONTROLS_H_

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/form.h"

namespace corvane {

inline constexpr std::string_view kFormCaption =
    "JT4 / PI4  - 32 bit DDS Design Utility     ORSEL";
// The form's 10890 twips and the on-air column right of the listing.
inline constexpr int kClientWidthTwips = 13500;
inline constexpr int kClientHeightTwips = 5355;
inline constexpr int kTwipsPerPixel = 15;  // at 96 dots per inch

// The form's font and the warning line's larger one.
inline constexpr std::string_view kFormFontFace = "MS Sans Serif";
inline constexpr double kFormFontPoints = 8.25;
inline constexpr double kWarningFontPoints = 13.5;
// The smallest size the warning line shrinks to, to show a long warning
// whole.
inline constexpr double kWarningSmallestPoints = 7.5;

struct Rgb {
  int red, green, blue;
};
// Red texts: the three boxes still at their initial values, the warning.
inline constexpr Rgb kRedText = {255, 0, 0};
// The background of a number box that the last run read as less than its
// text ("2320,1" read as 2320).
inline constexpr Rgb kMarkedBox = {255, 214, 214};

enum class ControlKind {
  kLabel,
  kTextBox,           // one line
  kMultiLineTextBox,  // breaks lines at CR LF, wraps, no scroll bars
  kComboBox,          // drop-down list with an edit field
  kCheckBox,
  kPushButton,
};

// Where a caption stands inside its box.
enum class Alignment { kLeft, kRight, kCentre };

struct TwipsRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

struct Control {
  std::string_view name;
  ControlKind kind;
  // The caption of a label, check box or button, or the initial text of a
  // box; for a list, the text of the entry that Form_Load selects.
  std::string_view text;
  TwipsRect twips;
  // The control's place in the focus order; labels have one too, though
  // they never take the focus.
  int tab_index;
  // The letter of the caption that Alt takes to the control (a label's to
  // the control after it in tab order), underlined; 0 for none.
  char access_key = 0;
  Alignment alignment = Alignment::kLeft;
  bool red_text = false;  // red (255, 0, 0) at start
  bool hidden = false;    // hidden at start
  // Only the warning line has a font of its own.
  double font_points = kFormFontPoints;
  // What the control is, with its unit, shown when the pointer rests on
  // it; empty for none.
  std::string_view tooltip = {};
};

// Every control in reading order: the left column from top to bottom,
// then the right side.
std::span<const Control> FormControls();

// The tone each line of the listing is for, as the legend under the
// listing and the listing's tool tip name them.
inline constexpr std::string_view kToneLegend =
    "Tones: 0-3 data, 4 reference, 5 CW key up, 6 CW key down, 7 aux";

// The control of that name; every name the form uses is in the table.
const Control& FindControl(std::string_view name);

// The entries of a list control (JTMode or Config); empty for any other.
const std::vector<ListEntry>& ListEntriesOf(std::string_view name);

// The caption as a toolkit's access-key text: an ampersand before the
// first `access_key` of the text, and every ampersand of the text itself
// doubled; the text as it is for a control without an access key.
std::string AccessKeyCaption(const Control& control);

// The control a label's access key takes the focus to: the first one
// after it in tab order that can take the focus.
std::string_view BuddyOf(const Control& label);

// Every control, labels too, by tab index: the order of the windows among
// their siblings, which Win32's access keys go by.
std::vector<std::string_view> TabOrder();

// The controls that can take the focus, in focus order (ascending tab
// index, labels left out). Hidden controls are in it too; a window layer
// skips them while they are hidden.
std::vector<std::string_view> FocusOrder();

}  // namespace corvane

#endif  // CORVANE_CORE_CONTROLS_H_
