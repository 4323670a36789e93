// SPDX-License-Identifier: GPL-3.0-or-later
// The page's corvane form from the words of `corvane --print`'s command
// line, so that one set of words gives both the window's view of a run
// and --print's output.
#ifndef WEB_FORM_OPTIONS_H_
#define WEB_FORM_OPTIONS_H_

#include <string>
#include <vector>

#include "corvane/core/form.h"

namespace web {

// Sets `form` from words such as "--fref", "300", "--mode", "pi4",
// "--config", "reverse", "--ref800" (each with a value may also be given
// as "--fref=300"); --print, --format and --output are --print's alone
// and are passed over. Returns what is wrong, or an empty text.
std::string ApplyFormWords(const std::vector<std::string>& words,
                           corvane::Form& form);

}  // namespace web

#endif  // WEB_FORM_OPTIONS_H_
