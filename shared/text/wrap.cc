// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared/text/wrap.h"

namespace shared {

std::vector<std::string> WrapAtWords(std::string_view text, int width) {
  if (width <= 0 || text.size() <= static_cast<std::size_t>(width)) {
    return {std::string(text)};
  }
  const auto room = static_cast<std::size_t>(width);
  std::vector<std::string> rows;
  while (text.size() > room) {
    // The last space that leaves the row within the width; none, and the
    // word is cut.
    std::size_t cut = text.rfind(' ', room);
    const bool at_space = cut != std::string_view::npos && cut > 0;
    if (!at_space) cut = room;
    rows.emplace_back(text.substr(0, cut));
    text.remove_prefix(at_space ? cut + 1 : cut);
  }
  rows.emplace_back(text);
  return rows;
}

}  // namespace shared
