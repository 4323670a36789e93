// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVOR_PLATFORM_INCLUDE_FILE_H_
#define TALVOR_PLATFORM_INCLUDE_FILE_H_

#include <string>
#include <string_view>

#include "core/message.h"
#include "core/symbol_include.h"
#include "platform/console.h"

namespace talvor {

// Writes the byte cells to the console, then `content` as the file `name`
// (PI4SYMBS.INC or another format's file). Returns an empty text, or why
// the file could not be written; on failure an existing file is left
// exactly as it was.
std::string WriteSymbolInclude(const DecodedMessage& message,
                               const SymbolBytes& bytes,
                               const std::string& name,
                               std::string_view content, Console& console);

}  // namespace talvor

#endif  // TALVOR_PLATFORM_INCLUDE_FILE_H_
