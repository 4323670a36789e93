#include "core/symbol_include.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace talvor {
namespace {

constexpr std::string_view kHeading =
    "    ;  PI4 Symbols  generated from TALVOR   [ORSEL Apr 2015]\r\n"
    "    ;  Message data '";
constexpr std::string_view kHeadingEnd = "'\r\n";
constexpr std::string_view kConsoleRowStart = "\r\n";
constexpr std::string_view kFileRowStart = "\r\n    de  ";
constexpr size_t kCellsPerRow = 8;
constexpr size_t kByteCount = std::tuple_size_v<SymbolBytes>;
constexpr size_t kRows = (kByteCount + kCellsPerRow - 1) / kCellsPerRow;
// Four characters a cell, ", " between the cells of a row and one space
// after the very last cell.
constexpr size_t kCellsSize = 4 * kByteCount + 2 * (kByteCount - kRows) + 1;

// "0x.., " for every byte value, padded to eight characters so that one
// eight-byte copy moves a cell; the next cell overwrites the padding.
constexpr std::array<std::array<char, 8>, 256> kCells = [] {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::array<std::array<char, 8>, 256> cells{};
  for (size_t v = 0; v < cells.size(); ++v) {
    cells[v] = {'0', 'x', kDigits[v >> 4], kDigits[v & 15], ',', ' '};
  }
  return cells;
}();
constexpr size_t kCellStep = 6;
// The very last cell keeps only its four characters and the closing space,
// yet its copy still writes all eight.
constexpr size_t kPadding = sizeof kCells[0] - 4 - 1;

char* Put(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// Writes the cells of one row, the row's last without its ", ".
char* PutRow(char* out, const uint8_t* first, size_t count) {
  for (size_t k = 0; k < count; ++k) {
    std::memcpy(out, kCells[first[k]].data(), sizeof kCells[0]);
    out += kCellStep;
  }
  return out - 2;
}

// Four symbols as a byte, the first in the top two bits.
uint8_t PackFour(const int16_t* s) {
  if constexpr (std::endian::native == std::endian::little) {
    // One load and one multiplication: with each symbol cut to its low
    // byte, the factor moves them to bits 56 to 63 times 64, 16, 4 and 1;
    // every other product falls below bit 53 or beyond bit 63.
    uint64_t four;
    std::memcpy(&four, s, sizeof four);
    return static_cast<uint8_t>(
        ((four & 0x00FF00FF00FF00FF) * 0x4000100004000100) >> 56);
  } else {
    return static_cast<uint8_t>(s[0] * 64 + s[1] * 16 + s[2] * 4 + s[3]);
  }
}

}  // namespace

SymbolBytes PackSymbolBytes(const ChannelSymbols& symbols) {
  SymbolBytes bytes{};
  // Every byte but the last has its four symbols inside the array.
  for (size_t k = 0; k + 1 < bytes.size(); ++k) {
    bytes[k] = PackFour(&symbols[4 * k]);
  }
  const size_t k = bytes.size() - 1;
  int value = 0;
  for (size_t i = 4 * k; i < 4 * k + 4; ++i) {
    value = (value << 2) + (i < symbols.size() ? symbols[i] : 0);
  }
  bytes[k] = static_cast<uint8_t>(value);
  return bytes;
}

// Both kinds of rows are written side by side on the stack, so that each
// string is allocated and copied once.
SymbolIncludeText FormatSymbolInclude(const DecodedMessage& message,
                                      const SymbolBytes& bytes) {
  char console[kRows * kConsoleRowStart.size() + kCellsSize + kPadding];
  char rows[kRows * kFileRowStart.size() + kCellsSize + kPadding];
  char* c = console;
  char* f = rows;
  for (size_t first = 0; first < bytes.size(); first += kCellsPerRow) {
    const size_t count = std::min(kCellsPerRow, bytes.size() - first);
    c = PutRow(Put(c, kConsoleRowStart), &bytes[first], count);
    f = PutRow(Put(f, kFileRowStart), &bytes[first], count);
  }
  *c++ = ' ';
  *f++ = ' ';
  SymbolIncludeText text;
  text.console.assign(console, c);
  text.file.reserve(kHeading.size() + message.size() + kHeadingEnd.size() +
                    static_cast<size_t>(f - rows));
  text.file.append(kHeading).append(message).append(kHeadingEnd);
  text.file.append(rows, f);
  return text;
}

}  // namespace talvor
