// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/include_file.h"

#include <string>

#include "platform/replace_file.h"

namespace talvor {

// Shows the byte cells on the console before ReplaceIncludeFile stores `content`, so they appear
// even when the write fails; that call's result is returned unchanged.
std::string WriteSymbolInclude(const DecodedMessage& message,
                               const SymbolBytes& bytes,
                               const std::string& name,
                               std::string_view content, Console& console) {
  Write(console, FormatSymbolInclude(message, bytes).console);
  return ReplaceIncludeFile(name, content);
}

}  // namespace talvor
