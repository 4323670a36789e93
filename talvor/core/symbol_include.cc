#include "core/symbol_include.h"

namespace talvor {
namespace {

constexpr size_t kMessageSize = 8;
constexpr size_t kCellsPerRow = 8;
constexpr size_t kByteCount = std::tuple_size_v<SymbolBytes>;

// A text's fixed characters, with placeholders where the message and the
// two hex digits of each byte go, and where those places are. Laid out by
// the compiler: writing past the end, or falling short of the size the
// header promises, stops the build.
template <size_t kSize>
struct Layout {
  std::array<char, kSize> text{};
  size_t size = 0;
  size_t message = 0;
  std::array<size_t, kByteCount> digits{};

  constexpr void Append(std::string_view piece) {
    for (char c : piece) text[size++] = c;
  }
};

// The rows of "0x.." cells, eight to a row and ", " between the cells of a
// row, each row opened by `row_start`; one space after the very last cell.
template <size_t kSize>
constexpr void AppendRows(Layout<kSize>& layout, std::string_view row_start) {
  for (size_t k = 0; k < kByteCount; ++k) {
    layout.Append(k % kCellsPerRow == 0 ? row_start : ", ");
    layout.Append("0x");
    layout.digits[k] = layout.size;
    layout.Append("00");
  }
  layout.Append(" ");
}

// Two comment lines, the second naming the message, then an empty line
// and the "de" lines.
constexpr Layout<IncludeFileSize> FileLayout() {
  Layout<IncludeFileSize> layout;
  layout.Append(
      "    ;  PI4 Symbols  generated from TALVOR   [ORSEL Apr 2015]\r\n"
      "    ;  Message data '");
  layout.message = layout.size;
  layout.Append(std::string_view("        ", kMessageSize));
  layout.Append("'\r\n");
  AppendRows(layout, "\r\n    de  ");
  if (layout.size != IncludeFileSize) throw "IncludeFileSize is wrong";
  return layout;
}

constexpr Layout<ConsoleRowsSize> ConsoleLayout() {
  Layout<ConsoleRowsSize> layout;
  AppendRows(layout, "\r\n");
  if (layout.size != ConsoleRowsSize) throw "ConsoleRowsSize is wrong";
  return layout;
}

constexpr Layout<IncludeFileSize> kFile = FileLayout();
constexpr Layout<ConsoleRowsSize> kConsole = ConsoleLayout();

// The two upper-case hex digits of every byte value.
constexpr std::array<std::array<char, 2>, 256> kHexDigits = [] {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::array<std::array<char, 2>, 256> digits{};
  for (size_t v = 0; v < digits.size(); ++v) {
    digits[v] = {kDigits[v >> 4], kDigits[v & 15]};
  }
  return digits;
}();

void PutHexDigits(char* out, uint8_t value) {
  out[0] = kHexDigits[value][0];
  out[1] = kHexDigits[value][1];
}

}  // namespace

SymbolBytes PackSymbolBytes(const ChannelSymbols& symbols) {
  SymbolBytes bytes;
  for (size_t k = 0; k + 1 < bytes.size(); ++k) {
    const int16_t* s = &symbols[4 * k];
    bytes[k] = static_cast<uint8_t>(s[0] << 6 | s[1] << 4 | s[2] << 2 | s[3]);
  }
  // Only three symbols are left, the third being the array's padding cell.
  bytes[36] = static_cast<uint8_t>(symbols[144] << 6 | symbols[145] << 4 |
                                   symbols[146] << 2);
  return bytes;
}

SymbolIncludeText FormatSymbolInclude(const DecodedMessage& message,
                                      const SymbolBytes& bytes) {
  SymbolIncludeText text = {kFile.text, kConsole.text};
  message.copy(&text.file[kFile.message], kMessageSize);
  // Unrolled, every place is a constant.
#pragma GCC unroll 37
  for (size_t k = 0; k < bytes.size(); ++k) {
    PutHexDigits(&text.file[kFile.digits[k]], bytes[k]);
    PutHexDigits(&text.console[kConsole.digits[k]], bytes[k]);
  }
  return text;
}

}  // namespace talvor
