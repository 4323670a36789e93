#include "platform/include_file.h"

#include <string>

#include "platform/replace_file.h"

namespace talvor {

std::string WriteSymbolInclude(const DecodedMessage& message,
                               const SymbolBytes& bytes, Console& console) {
  SymbolIncludeText text = FormatSymbolInclude(message, bytes);
  Write(console, text.console);
  return ReplaceIncludeFile(std::string(SymbolIncludeName), text.file);
}

}  // namespace talvor
