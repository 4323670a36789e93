// SPDX-License-Identifier: GPL-3.0-or-later
// What a Calculate run reads and writes of MainForm, as plain values, so
// that the arithmetic can run and be tested without a window. The window
// copies its controls into a Form, runs Calculate, and copies the result
// back; members mirror the controls and keep their names.
#ifndef CORVANE_CORE_FORM_H_
#define CORVANE_CORE_FORM_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// One entry of an editable drop-down list: its text and its 32-bit item
// data.
struct ListEntry {
  std::string text;
  std::int32_t item_data = 0;
};

// An editable drop-down combo box: the text its edit field shows and the
// selected entry, -1 once the user has typed into the field.
struct ComboBox {
  std::string text;
  int list_index = -1;
  std::vector<ListEntry> entries;
};

struct Label {
  bool visible = false;
  std::string caption;
};

struct TextBox {
  bool visible = true;
  std::string text;
};

struct Form {
  std::string Fout;
  std::string Mult;
  std::string Fref;
  std::string RefTone;
  std::string UpTone;
  std::string DownTone;
  std::string SpTone;
  ComboBox JTMode;
  ComboBox Config;
  int Ref800 = 0;  // check box value: 0 clear, 1 ticked
  std::string Text1;
  Label Warning;
  TextBox SSBCarrier;
  bool Label10_visible = false;
  // The on-air column beside the listing (OnAirColumn), empty before the
  // first run.
  std::string OnAir;
  // Every warning of the last run, most serious first: the warning line
  // shows the first and how many more there are, its tool tip all.
  std::vector<std::string> Warnings;
  // The number boxes, by control name, whose text the last run read as
  // less than the whole of it; a window marks them.
  std::vector<std::string_view> MarkedBoxes;
};

// Whether `typed` names the list entry `name`: the same text once case
// and the blanks around it are ignored ("a" or " pi4 " for "A", "PI4").
bool NamesEntry(std::string_view typed, std::string_view name);

// The entry a run takes as chosen: the selected one, or else the entry
// whose text the user typed into the field (NamesEntry); -1 when the
// field names no entry.
int ChosenEntry(const ComboBox& box);

// The text a run records for the box: the chosen entry's own text, else
// what the field shows.
std::string_view ChosenText(const ComboBox& box);

// The entries of the two lists, in the order they are shown.
const std::vector<ListEntry>& JTModeEntries();
const std::vector<ListEntry>& ConfigEntries();

// The form as the user first sees it: the initial texts of the controls
// and the selections that Form_Load makes.
Form InitialForm();

// Shows `text` on the warning line, in place of what it showed before; a
// run gives it the line of all its warnings (WarningLine).
void ShowWarning(Label& warning, std::string_view text);

// One of the seven one-line boxes that a run reads as numbers: the name of
// its control, the --print option that sets it, the member of a form that
// holds its text and the field's name in the user's words. The windows
// copy the boxes in by walking the table, and --print finds its field
// options in it.
struct NumberField {
  std::string_view control;
  std::string_view option;
  std::string Form::*text;
  std::string_view name;
};

inline constexpr NumberField kNumberFields[] = {
    {"Fout", "--fout", &Form::Fout, "Output Frequency"},
    {"Mult", "--mult", &Form::Mult, "RF Multiplication"},
    {"Fref", "--fref", &Form::Fref, "Master Reference"},
    {"RefTone", "--ref-tone", &Form::RefTone, "Reference Tone"},
    {"UpTone", "--up-tone", &Form::UpTone, "FSK CW (key up) Tone"},
    {"DownTone", "--down-tone", &Form::DownTone, "FSK CW (key down) Tone"},
    {"SpTone", "--aux-tone", &Form::SpTone, "Aux Tone"},
};

// A number box whose text is not wholly a number ("2320,1", "300 MHz",
// empty), and the value a run reads from it all the same.
struct MisreadField {
  const NumberField* field;
  double value;
};

// The number boxes of `form` that a run reads as less than their text,
// in the table's order. A number too large for a double is left out: the
// run fails on it and says so.
std::vector<MisreadField> MisreadFields(const Form& form);

}  // namespace corvane

#endif  // CORVANE_CORE_FORM_H_
