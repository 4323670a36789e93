// SPDX-License-Identifier: GPL-3.0-or-later
// Breaking a line of text into rows at its spaces, for a console's width
// or a comment's.
#ifndef SHARED_TEXT_WRAP_H_
#define SHARED_TEXT_WRAP_H_

#include <string>
#include <string_view>
#include <vector>

namespace shared {

// The rows of `text` (one line, no line ends) at most `width` characters
// each, broken at spaces: the space at a break is dropped, and a word
// longer than a row is cut at the row's end. A width of 0 or less, or a
// text that fits, gives the text as its one row.
std::vector<std::string> WrapAtWords(std::string_view text, int width);

}  // namespace shared

#endif  // SHARED_TEXT_WRAP_H_
