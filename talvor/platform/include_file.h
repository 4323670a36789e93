#ifndef TALVOR_PLATFORM_INCLUDE_FILE_H_
#define TALVOR_PLATFORM_INCLUDE_FILE_H_

#include <string>

#include "core/message.h"
#include "core/symbol_include.h"
#include "platform/console.h"

namespace talvor {

// Writes PI4SYMBS.INC in the current folder and its byte cells to the
// console. Returns an empty text, or why the file could not be written;
// on failure an existing file is left exactly as it was.
std::string WriteSymbolInclude(const DecodedMessage& message,
                               const SymbolBytes& bytes, Console& console);

}  // namespace talvor

#endif  // TALVOR_PLATFORM_INCLUDE_FILE_H_
