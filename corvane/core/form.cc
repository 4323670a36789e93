#include "form.h"

namespace corvane {

const std::vector<ListEntry>& JTModeEntries() {
  // The item data is the JT4 tone spacing in units of 4.375 Hz; PI4 has
  // its own fixed spacing and is told apart by 0.
  static const std::vector<ListEntry> entries = {
      {"A", 1},  {"B", 2},  {"C", 4},  {"D", 9},
      {"E", 18}, {"F", 36}, {"G", 72}, {"PI4", 0},
  };
  return entries;
}

const std::vector<ListEntry>& ConfigEntries() {
  static const std::vector<ListEntry> entries = {
      {"Direct Freq Gen", 0},
      {"Reverse DDS", 0},
  };
  return entries;
}

Form InitialForm() {
  Form form;
  form.Fout = "2320.1";
  form.Mult = "24";
  form.Fref = "250";
  form.RefTone = "1270";
  form.UpTone = "400";
  form.DownTone = "800";
  form.SpTone = "1000";
  form.JTMode.entries = JTModeEntries();
  form.Config.entries = ConfigEntries();
  // What Form_Load selects.
  form.JTMode.list_index = 3;
  form.JTMode.text = form.JTMode.entries[3].text;
  form.Config.list_index = 0;
  form.Config.text = form.Config.entries[0].text;
  form.Ref800 = 0;
  form.Text1 = "";
  form.Warning = {.visible = false, .caption = "Warning"};
  form.SSBCarrier = {.visible = false, .text = ""};
  form.Label10_visible = false;
  return form;
}

}  // namespace corvane
