// SPDX-License-Identifier: GPL-3.0-or-later
#include "corvane/core/controls.h"

#include <algorithm>
#include <cstdlib>

namespace corvane {
namespace {

// Describes the controls of the main form as one constant table and answers lookups on it by name,
// by tab index and by kind. The functions below keep no state of their own and read this table on
// each call, so an edit here reaches the window layers and the form's initial texts together. Tab
// indexes must stay distinct, since they alone fix the order of focus. A label must come just
// before its box in that order, or its access key leads elsewhere. An access key must match a
// character of its caption in case too.
constexpr Control kControls[] = {
    {.name = "Label1",
     .kind = ControlKind::kLabel,
     .text = "Output Frequency  MHz",
     .twips = {360, 480, 1935, 255},
     .tab_index = 0,
     .access_key = 'O',
     .alignment = Alignment::kRight},
    {.name = "Fout",
     .kind = ControlKind::kTextBox,
     .text = "2320.1",
     .twips = {2400, 480, 1575, 285},
     .tab_index = 1,
     .red_text = true,
     .tooltip = "The beacon's frequency on the air, in MHz"},
    {.name = "Label2",
     .kind = ControlKind::kLabel,
     .text = "RF Multiplication",
     .twips = {360, 840, 1935, 255},
     .tab_index = 2,
     .access_key = 'M',
     .alignment = Alignment::kRight},
    {.name = "Mult",
     .kind = ControlKind::kTextBox,
     .text = "24",
     .twips = {2400, 840, 1575, 285},
     .tab_index = 3,
     .red_text = true,
     .tooltip = "How many times the multiplier chain after the DDS multiplies "
                "its output (1 for none)"},
    {.name = "Label3",
     .kind = ControlKind::kLabel,
     .text = "Master Reference  MHz",
     .twips = {360, 1200, 1935, 255},
     .tab_index = 4,
     .access_key = 'R',
     .alignment = Alignment::kRight},
    {.name = "Fref",
     .kind = ControlKind::kTextBox,
     .text = "250",
     .twips = {2400, 1200, 1575, 285},
     .tab_index = 5,
     .red_text = true,
     .tooltip = "The DDS reference clock, in MHz"},
    {.name = "Label4",
     .kind = ControlKind::kLabel,
     .text = "JT4 Submode or PI4",
     .twips = {360, 1560, 1935, 255},
     .tab_index = 6,
     .access_key = 'b',
     .alignment = Alignment::kRight},
    {.name = "JTMode",
     .kind = ControlKind::kComboBox,
     .text = "D",
     .twips = {2400, 1560, 1575, 315},
     .tab_index = 7,
     .tooltip = "The mode: JT4 submode A to G, or PI4; it sets the data tones' "
                "spacing"},
    {.name = "Ref800",
     .kind = ControlKind::kCheckBox,
     .text = "JT4G Reference Tone0 = 800Hz",
     .twips = {720, 2040, 3255, 255},
     .tab_index = 8,
     .access_key = '0',
     .tooltip = "Put data tone 0 of JT4G at 800 Hz: the Reference Tone becomes "
                "800 Hz"},
    {.name = "Label5",
     .kind = ControlKind::kLabel,
     .text = "Reference Tone   Hz",
     .twips = {360, 2400, 1935, 255},
     .tab_index = 9,
     .access_key = 'T',
     .alignment = Alignment::kRight},
    {.name = "RefTone",
     .kind = ControlKind::kTextBox,
     .text = "1270",
     .twips = {2400, 2400, 1575, 285},
     .tab_index = 10,
     .tooltip = "Tone 4, the audio tone that lands exactly on the Output "
                "Frequency, in Hz"},
    {.name = "Label6",
     .kind = ControlKind::kLabel,
     .text = "FSK CW  (key up) Tone",
     .twips = {360, 2760, 1935, 255},
     .tab_index = 11,
     .access_key = 'u',
     .alignment = Alignment::kRight},
    {.name = "UpTone",
     .kind = ControlKind::kTextBox,
     .text = "400",
     .twips = {2400, 2760, 1575, 285},
     .tab_index = 12,
     .tooltip = "Tone 5, sent while the CW identification's key is up, in Hz"},
    {.name = "Label7",
     .kind = ControlKind::kLabel,
     .text = "FSK CW (key down) Tone",
     .twips = {360, 3120, 1935, 255},
     .tab_index = 13,
     .access_key = 'd',
     .alignment = Alignment::kRight},
    {.name = "DownTone",
     .kind = ControlKind::kTextBox,
     .text = "800",
     .twips = {2400, 3120, 1575, 285},
     .tab_index = 14,
     .tooltip =
         "Tone 6, sent while the CW identification's key is down, in Hz"},
    {.name = "Label9",
     .kind = ControlKind::kLabel,
     .text = "Aux Tone  Hz",
     .twips = {360, 3480, 1935, 255},
     .tab_index = 15,
     .access_key = 'A',
     .alignment = Alignment::kRight},
    {.name = "SpTone",
     .kind = ControlKind::kTextBox,
     .text = "1000",
     .twips = {2400, 3480, 1575, 285},
     .tab_index = 16,
     .tooltip = "Tone 7, an auxiliary tone for the firmware's own use, in Hz"},
    {.name = "Label8",
     .kind = ControlKind::kLabel,
     .text = "Configuration",
     .twips = {360, 3840, 1935, 255},
     .tab_index = 17,
     .access_key = 'n',
     .alignment = Alignment::kRight},
    {.name = "Config",
     .kind = ControlKind::kComboBox,
     .text = "Direct Freq Gen",
     .twips = {2400, 3840, 1575, 315},
     .tab_index = 18,
     .tooltip = "Direct: the DDS makes the tone; Reverse: the DDS divides in a "
                "synthesiser loop"},
    {.name = "Command1",
     .kind = ControlKind::kPushButton,
     .text = "Calculate",
     .twips = {2400, 4200, 1575, 495},
     .tab_index = 19,
     .access_key = 'C',
     .tooltip =
         "Compute the eight tuning words (Enter in any field does the same)"},
    {.name = "Warning",
     .kind = ControlKind::kLabel,
     .text = "Warning",
     .twips = {4440, 90, 8910, 600},
     .tab_index = 23,
     .alignment = Alignment::kCentre,
     .red_text = true,
     .hidden = true,
     .font_points = kWarningFontPoints},
    {.name = "Text1",
     .kind = ControlKind::kMultiLineTextBox,
     .text = "",
     .twips = {4440, 720, 6135, 3255},
     .tab_index = 24,
     .tooltip = kToneLegend},
    {.name = "OnAir",
     .kind = ControlKind::kLabel,
     .text = "",
     .twips = {10680, 780, 2670, 3195},
     .tab_index = 25,
     .tooltip = "Where each tuning word puts its tone on the air, and how far "
                "that is from the tone's frequency in the listing"},
    {.name = "Label10",
     .kind = ControlKind::kLabel,
     .text = "SSB Carrier, Tuning Point",
     .twips = {5760, 4080, 1935, 255},
     .tab_index = 26,
     .access_key = 'P',
     .alignment = Alignment::kRight,
     .hidden = true},
    {.name = "SSBCarrier",
     .kind = ControlKind::kTextBox,
     .text = "",
     .twips = {7800, 4080, 1575, 285},
     .tab_index = 27,
     .hidden = true,
     .tooltip = "The carrier frequency, in MHz, to tune an SSB receiver to: it "
                "hears each tone at its audio frequency"},
    {.name = "CopyAsm",
     .kind = ControlKind::kPushButton,
     .text = "Copy for assembler",
     .twips = {4440, 4500, 1995, 375},
     .tab_index = 20,
     .access_key = 's',
     .tooltip = "Calculate, then copy the words as an include that gpasm and "
                "MPASM assemble"},
    {.name = "CopyC",
     .kind = ControlKind::kPushButton,
     .text = "Copy as C",
     .twips = {6510, 4500, 1995, 375},
     .tab_index = 21,
     .access_key = 'y',
     .tooltip = "Calculate, then copy the words as a C header"},
    {.name = "Save",
     .kind = ControlKind::kPushButton,
     .text = "Save...",
     .twips = {8580, 4500, 1995, 375},
     .tab_index = 22,
     .access_key = 'v',
     .tooltip = "Calculate, then save the words to a file: an include, a C "
                "header, JSON or the listing"},
    {.name = "ToneLegend",
     .kind = ControlKind::kLabel,
     .text = kToneLegend,
     .twips = {4440, 4980, 6135, 255},
     .tab_index = 28},
};

}  // namespace

// The span refers to the static table and copies nothing, so it and the references and names taken
// from it stay valid for the whole program.
std::span<const Control> FormControls() { return kControls; }

// Scans the table for an exact, case-sensitive match. InitialForm looks up the control name of
// each kNumberFields entry here, so renaming a box in the table without renaming it there ends the
// program when the form is built.
const Control& FindControl(std::string_view name) {
  for (const Control& control : kControls) {
    if (control.name == name) return control;
  }
  std::abort();  // a name the table lacks is a fault in the program
}

// Matches the name exactly and hands back the shared list itself, not a copy; InitialForm assigns
// it to the box, which then holds its own entries.
const std::vector<ListEntry>& ListEntriesOf(std::string_view name) {
  // Static, because the function returns a reference: a local vector would be gone before the
  // caller could read it.
  static const std::vector<ListEntry> none;
  if (name == "JTMode") return JTModeEntries();
  if (name == "Config") return ConfigEntries();
  return none;
}

// Builds the caption one character at a time. Label4, with the key 'b', gives "JT4 Su&bmode or
// PI4".
std::string AccessKeyCaption(const Control& control) {
  // This path leaves ampersands single, unlike the loop below, so the result is plain text and not
  // access-key text.
  if (control.access_key == 0) return std::string(control.text);
  std::string caption;
  bool marked = control.access_key == 0;
  for (const char c : control.text) {
    // The comparison respects case: the key 'R' of "Master Reference  MHz" passes over the small r
    // in "Master" and marks "Reference". Once one character is marked, later matches stay plain,
    // so of the zeros in "Tone0 = 800Hz" only the first gets the ampersand.
    if (!marked && c == control.access_key) {
      caption += '&';
      marked = true;
    }
    // A single ampersand would be taken as an access-key mark, so one that belongs to the text is
    // written twice.
    if (c == '&') caption += '&';
    caption += c;
  }
  return caption;
}

// Sorting is needed because the table is in reading order: CopyAsm, with index 20, stands after
// SSBCarrier, with index 27. The sort moves pointers, which leaves the constant table untouched.
std::vector<std::string_view> TabOrder() {
  std::vector<const Control*> controls;
  for (const Control& control : kControls) controls.push_back(&control);
  // This sort does not keep equal elements in table order, so two controls sharing a tab index
  // could come out either way round.
  std::ranges::sort(controls, {}, &Control::tab_index);
  std::vector<std::string_view> names;
  for (const Control* control : controls) names.push_back(control->name);
  return names;
}

// Walks the tab order and skips any labels that follow: OnAir at 25 passes Label10 at 26 and
// yields SSBCarrier at 27. Hidden controls count as well.
std::string_view BuddyOf(const Control& label) {
  const std::vector<std::string_view> order = TabOrder();
  bool after = false;
  for (std::string_view name : order) {
    // Tested before the flag is updated, so the control that sets the flag is never its own
    // answer.
    if (after && FindControl(name).kind != ControlKind::kLabel) return name;
    after = after || name == label.name;
  }
  // Reached when no control that takes the focus follows, as for ToneLegend, which has the highest
  // index, or when the name is not in the table.
  return {};
}

// Filters first and then sorts as TabOrder does, so the indexes of the result have gaps where
// labels were: Fout 1, Mult 3, Fref 5. Near the end, Save at 22 is followed by Text1 at 24.
std::vector<std::string_view> FocusOrder() {
  std::vector<const Control*> focusable;
  for (const Control& control : kControls) {
    // Kind alone decides, so a new kind of control that cannot take the focus would have to be
    // excluded here and in BuddyOf.
    if (control.kind != ControlKind::kLabel) focusable.push_back(&control);
  }
  std::ranges::sort(focusable, {}, &Control::tab_index);
  std::vector<std::string_view> names;
  for (const Control* control : focusable) names.push_back(control->name);
  return names;
}

}  // namespace corvane
