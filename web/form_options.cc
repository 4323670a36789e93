// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/form_options.h"

#include <string_view>

namespace web {
namespace {

// Picks the entry of `box` that `value` names, as --print does: an
// entry's text, or for the configuration also "direct" or "reverse".
bool Choose(corvane::ComboBox& box, std::string_view value,
            const std::vector<std::string_view>& short_names) {
  for (size_t k = 0; k < box.entries.size(); ++k) {
    // The short names pair with entries by position, so "reverse", at index 1, picks the second
    // entry; their order must follow the box's.
    if (corvane::NamesEntry(value, box.entries[k].text) ||
        (k < short_names.size() &&
         corvane::NamesEntry(value, short_names[k]))) {
      // Index and text are set together so that they name the same entry; without a match the box
      // stays untouched.
      box.list_index = static_cast<int>(k);
      box.text = box.entries[k].text;
      return true;
    }
  }
  return false;
}

// Sets the field `name` (the option without its value) to `value`.
std::string Apply(std::string_view name, std::string_view value,
                  corvane::Form& form) {
  for (const corvane::NumberField& field : corvane::kNumberFields) {
    if (field.option == name) {
      form.*field.text = std::string(value);
      return "";
    }
  }
  if (name == "--mode") {
    return Choose(form.JTMode, value, {}) ? "" : "no such submode";
  }
  if (name == "--config") {
    return Choose(form.Config, value, {"direct", "reverse"})
               ? ""
               : "no such configuration";
  }
  // The caller has already taken the value, so "--output" "x" passes over both words.
  if (name == "--format" || name == "--output") return "";
  return "unknown option " + std::string(name);
}

}  // namespace

// Words apply left to right: a repeated option's last value wins, and an error leaves the earlier
// words' changes in `form`.
std::string ApplyFormWords(const std::vector<std::string>& words,
                           corvane::Form& form) {
  for (size_t k = 0; k < words.size(); ++k) {
    std::string_view word = words[k];
    if (word == "--print") continue;
    // Tested before the value handling below, which would otherwise swallow the next word.
    if (word == "--ref800") {
      form.Ref800 = 1;
      continue;
    }
    // Splits at the first '=', so "--fref=" passes an empty value.
    const size_t equals = word.find('=');
    if (equals != std::string_view::npos) {
      const std::string error =
          Apply(word.substr(0, equals), word.substr(equals + 1), form);
      if (!error.empty()) return error;
      continue;
    }
    if (k + 1 == words.size()) return "missing value for " + std::string(word);
    // Takes the next word as the value even if it starts with "--".
    const std::string error = Apply(word, words[++k], form);
    if (!error.empty()) return error;
  }
  return "";
}

}  // namespace web
