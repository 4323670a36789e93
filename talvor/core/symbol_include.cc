// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/symbol_include.h"

#include "core/formats.h"
#include "beacon_encoder.h"

namespace talvor {

SymbolBytes PackSymbolBytes(const ChannelSymbols& symbols) {
  // Cell 146 is always 0, which is what the packer puts in byte 36's
  // low bits.
  std::array<uint8_t, 146> values;
  for (size_t k = 0; k < values.size(); ++k) {
    values[k] = static_cast<uint8_t>(symbols[k]);
  }
  SymbolBytes bytes;
  pi4_pack_symbols(values.data(), bytes.data());
  return bytes;
}

// Two comment lines, the second naming the message, an empty line, then
// the cells eight to a "de" line with ", " between the cells of a line
// and one space after the very last. The console shows the same rows
// without the comments and the "de".
SymbolIncludeText FormatSymbolInclude(const DecodedMessage& message,
                                      const SymbolBytes& bytes) {
  SymbolIncludeText text;
  text.file =
      "    ;  PI4 Symbols  generated from TALVOR   [ORSEL Apr 2015]\r\n"
      "    ;  Message data '" +
      message + "'\r\n";
  for (size_t k = 0; k < bytes.size(); ++k) {
    const bool last = k + 1 == bytes.size();
    if (k % 8 == 0) {
      text.file += "\r\n    de  ";
      text.console += "\r\n";
    }
    std::string cell = FormatHexCell(bytes[k], last);
    if (!last && k % 8 != 7) cell += ", ";
    text.file += cell;
    text.console += cell;
  }
  return text;
}

}  // namespace talvor
