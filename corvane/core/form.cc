// SPDX-License-Identifier: GPL-3.0-or-later
#include "corvane/core/form.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "corvane/core/controls.h"
#include "corvane/core/numbers.h"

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

bool NamesEntry(std::string_view typed, std::string_view name) {
  const std::size_t first = typed.find_first_not_of(" \t");
  if (first == std::string_view::npos) return false;
  typed = typed.substr(first, typed.find_last_not_of(" \t") - first + 1);
  // ASCII only: the entries are ASCII, and the C library's tolower would
  // follow whatever locale the window toolkit has set.
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  return std::ranges::equal(
      typed, name, [lower](char a, char b) { return lower(a) == lower(b); });
}

int ChosenEntry(const ComboBox& box) {
  const int count = static_cast<int>(box.entries.size());
  if (box.list_index >= 0 && box.list_index < count) return box.list_index;
  for (int k = 0; k < count; ++k) {
    if (NamesEntry(box.text, box.entries[static_cast<std::size_t>(k)].text)) {
      return k;
    }
  }
  return -1;
}

std::string_view ChosenText(const ComboBox& box) {
  const int entry = ChosenEntry(box);
  if (entry < 0) return box.text;
  return box.entries[static_cast<std::size_t>(entry)].text;
}

void ShowWarning(Label& warning, std::string_view text) {
  warning.visible = true;
  warning.caption = std::string(text);
}

std::vector<MisreadField> MisreadFields(const Form& form) {
  std::vector<MisreadField> misread;
  for (const NumberField& field : kNumberFields) {
    const std::string& text = form.*field.text;
    const std::optional<double> value = ReadNumber(text);
    if (IsWholeNumber(text) || !value) continue;
    misread.push_back({&field, *value});
  }
  return misread;
}

Form InitialForm() {
  const auto text = [](std::string_view name) {
    return std::string(FindControl(name).text);
  };
  Form form;
  for (const NumberField& field : kNumberFields) {
    form.*field.text = text(field.control);
  }
  // What Form_Load selects: the entry whose text the table gives.
  const auto select = [&text](ComboBox& box, std::string_view name) {
    box.entries = ListEntriesOf(name);
    box.text = text(name);
    box.list_index = ChosenEntry(box);
  };
  select(form.JTMode, "JTMode");
  select(form.Config, "Config");
  form.Ref800 = 0;
  form.Text1 = text("Text1");
  form.Warning = {.visible = false, .caption = text("Warning")};
  form.SSBCarrier = {.visible = false, .text = text("SSBCarrier")};
  form.Label10_visible = false;
  return form;
}

}  // namespace corvane
