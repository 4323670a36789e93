#include "core/symbol_include.h"

#include "core/formats.h"

namespace talvor {

SymbolBytes PackSymbolBytes(const ChannelSymbols& symbols) {
  SymbolBytes bytes{};
  for (size_t k = 0; k < bytes.size(); ++k) {
    int value = 0;
    for (size_t i = 4 * k; i < 4 * k + 4; ++i) {
      value = (value << 2) + (i < symbols.size() ? symbols[i] : 0);
    }
    bytes[k] = static_cast<uint8_t>(value);
  }
  return bytes;
}

SymbolIncludeText FormatSymbolInclude(const DecodedMessage& message,
                                      const SymbolBytes& bytes) {
  SymbolIncludeText text;
  text.file =
      "    ;  PI4 Symbols  generated from TALVOR   [ORSEL Apr 2015]\r\n"
      "    ;  Message data '" +
      message + "'\r\n";
  const size_t last = bytes.size() - 1;
  for (size_t k = 0; k <= last; ++k) {
    if (k % 8 == 0) {
      text.console += "\r\n";
      text.file += "\r\n    de  ";
    }
    std::string cell = FormatHexCell(bytes[k], k == last);
    if (k < last && k % 8 != 7) cell += ", ";
    text.console += cell;
    text.file += cell;
  }
  return text;
}

}  // namespace talvor
