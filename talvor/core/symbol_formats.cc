// SPDX-License-Identifier: GPL-3.0-or-later
#include "talvor/core/symbol_formats.h"

#include <algorithm>
#include <vector>

#include "talvor/core/formats.h"

namespace talvor {
namespace {

// FormatDecimal of a value of 0 or more, without its sign place and
// trailing space.
std::string Decimal(int64_t value) {
  std::string text = FormatDecimal(value);
  return text.substr(1, text.size() - 2);
}

// The two hex digits of a byte cell, without its "0x".
std::string HexDigits(uint8_t value) {
  return FormatHexCell(value, false).substr(2);
}

// Cells joined by ", ", `per_row` to a line, each line indented.
std::string Rows(const std::vector<std::string>& cells, size_t per_row,
                 const std::string& indent) {
  std::string text;
  for (size_t k = 0; k < cells.size(); ++k) {
    if (k % per_row == 0) text += indent;
    text += cells[k];
    if (k + 1 < cells.size()) text += k % per_row == per_row - 1 ? "," : ", ";
    if (k % per_row == per_row - 1 || k + 1 == cells.size()) text += "\r\n";
  }
  return text;
}

std::vector<std::string> SymbolCells(std::span<const uint8_t> symbols) {
  std::vector<std::string> cells;
  for (uint8_t symbol : symbols) cells.push_back(FormatHex(symbol));
  return cells;
}

// The byte cells eight to a row, each row after `row_start`, with ", "
// between the cells of a row and one space after the very last.
std::string ByteRows(std::span<const uint8_t> bytes,
                     const std::string& row_start) {
  std::string text;
  for (size_t k = 0; k < bytes.size(); ++k) {
    const bool last = k + 1 == bytes.size();
    if (k % 8 == 0) text += row_start;
    text += FormatHexCell(bytes[k], last);
    if (!last && k % 8 != 7) text += ", ";
  }
  return text;
}

// The sent message holds only alphabet characters, and '*' is none of
// them, so it cannot close the comment it stands in; any other byte that
// reached here is shown as '?' all the same, so that no text can.
std::string CommentText(std::string_view message,
                        std::string_view alphabet = SymbolAlphabet) {
  std::string text;
  for (char c : message) {
    text.push_back(alphabet.find(c) == std::string_view::npos ? '?' : c);
  }
  return text;
}

std::vector<std::string> ByteCells(std::span<const uint8_t> bytes) {
  std::vector<std::string> cells;
  for (uint8_t b : bytes) cells.push_back(FormatHexCell(b, false));
  return cells;
}

std::vector<std::string> DecimalCells(std::span<const uint8_t> bytes) {
  std::vector<std::string> cells;
  for (uint8_t b : bytes) cells.push_back(Decimal(b));
  return cells;
}

// A JSON string literal of any bytes: quote and backslash escaped, and
// every control character and byte above 0x7E as \u00XX, so the text is
// plain ASCII.
std::string JsonString(const std::string& text) {
  std::string json = "\"";
  for (char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (byte < 0x20 || byte > 0x7E) {
      json += "\\u00" + HexDigits(byte);
    } else {
      json += c;
    }
  }
  return json + "\"";
}

// The end of a JSON symbol file, the same for PI4 and JT4: the symbols,
// the bytes and the closing brace.
std::string JsonSymbolsAndBytes(std::span<const uint8_t> symbols,
                                std::span<const uint8_t> bytes) {
  return "  \"symbols\": [\r\n" + Rows(SymbolCells(symbols), 16, "    ") +
         "  ],\r\n"
         "  \"bytes\": [\r\n" +
         Rows(DecimalCells(bytes), 8, "    ") +
         "  ]\r\n"
         "}\r\n";
}

// One Intel HEX record: count, 16-bit address, type, data and the
// checksum that makes the record's bytes sum to 0, then CR LF.
std::string HexRecord(uint8_t type, unsigned address,
                      const std::vector<uint8_t>& data) {
  std::vector<uint8_t> record = {static_cast<uint8_t>(data.size()),
                                 static_cast<uint8_t>(address >> 8),
                                 static_cast<uint8_t>(address & 0xFF), type};
  record.insert(record.end(), data.begin(), data.end());
  uint8_t sum = 0;
  std::string text = ":";
  for (uint8_t b : record) {
    text += HexDigits(b);
    sum = static_cast<uint8_t>(sum + b);
  }
  return text + HexDigits(static_cast<uint8_t>(0x100 - sum)) + "\r\n";
}

}  // namespace

// Two comment lines, the second naming the message, an empty line, then
// the byte rows as "de" lines.
std::string FormatPi4Include(const Pi4Encoding& encoding) {
  return "    ;  PI4 Symbols  generated from TALVOR   [ORSEL Apr 2015]\r\n"
         "    ;  Message data '" +
         encoding.text + "'\r\n" + ByteRows(encoding.bytes, "\r\n    de  ");
}

std::string FormatByteRows(std::span<const uint8_t> bytes) {
  return ByteRows(bytes, "\r\n");
}

std::string FormatPi4Header(const Pi4Encoding& encoding) {
  // PI4_SYMBOL_COUNT has the same value and text as in the PI4 encoder
  // library's header, so both may be included in either order.
  return "/* PI4 symbols generated by talvor\r\n"
         " * Message data '" +
         CommentText(encoding.text) +
         "'\r\n"
         " * On an AVR, #include <avr/pgmspace.h> and #define PI4_STORAGE\r\n"
         " * PROGMEM before this header to keep the arrays in flash.\r\n"
         " */\r\n"
         "#ifndef PI4_SYMBOLS_H_\r\n"
         "#define PI4_SYMBOLS_H_\r\n"
         "\r\n"
         "#include <stdint.h>\r\n"
         "\r\n"
         "#ifndef PI4_SYMBOL_COUNT\r\n"
         "#define PI4_SYMBOL_COUNT 146\r\n"
         "#endif\r\n"
         "#ifndef PI4_STORAGE\r\n"
         "#define PI4_STORAGE\r\n"
         "#endif\r\n"
         "\r\n"
         "/* The channel symbols, 0 to 3, in sending order. */\r\n"
         "static const uint8_t pi4_symbols[146] PI4_STORAGE = {\r\n" +
         Rows(SymbolCells(encoding.symbols), 16, "    ") +
         "};\r\n"
         "\r\n"
         "/* Four symbols to a byte, the first in bits 7-6; the last byte\r\n"
         " * holds the last two symbols in its top four bits. */\r\n"
         "static const uint8_t pi4_symbol_bytes[37] PI4_STORAGE = {\r\n" +
         Rows(ByteCells(encoding.bytes), 8, "    ") +
         "};\r\n"
         "\r\n"
         "#endif /* PI4_SYMBOLS_H_ */\r\n";
}

std::string FormatSymbolHex(std::span<const uint8_t> bytes, uint16_t address) {
  std::string text;
  for (size_t start = 0; start < bytes.size(); start += 16) {
    const size_t count = std::min<size_t>(16, bytes.size() - start);
    text += HexRecord(0x00, address + start,
                      {bytes.begin() + start, bytes.begin() + start + count});
  }
  return text + HexRecord(0x01, 0, {});
}

// As gpasm writes a PIC16's hex file: an extended linear address record
// for the upper 16 bits 0 first, another wherever the upper bits change,
// and data records that end at every 16-byte boundary.
std::string FormatSymbolPic16Hex(std::span<const uint8_t> bytes,
                                 uint16_t word_address) {
  // Each EEPROM byte is the low byte of a program word, whose byte address
  // in the file is twice the word address; the high byte is zero.
  std::vector<uint8_t> image;
  for (uint8_t b : bytes) image.insert(image.end(), {b, 0});
  const uint32_t start = 2 * uint32_t{word_address};
  const uint32_t end = start + image.size();
  uint32_t upper = 0;
  std::string text = HexRecord(0x04, 0, {0, 0});
  for (uint32_t at = start; at < end;) {
    const uint32_t stop = std::min(end, (at & ~uint32_t{0xF}) + 16);
    if (at >> 16 != upper) {
      upper = at >> 16;
      text += HexRecord(0x04, 0,
                        {static_cast<uint8_t>(upper >> 8),
                         static_cast<uint8_t>(upper & 0xFF)});
    }
    text += HexRecord(
        0x00, at & 0xFFFF,
        {image.begin() + (at - start), image.begin() + (stop - start)});
    at = stop;
  }
  return text + HexRecord(0x01, 0, {});
}

std::string FormatPi4Json(const Pi4Encoding& encoding) {
  return "{\r\n"
         "  \"mode\": \"pi4\",\r\n"
         "  \"message\": " +
         JsonString(encoding.text) +
         ",\r\n"
         "  \"packed_value\": " +
         Decimal(encoding.value) + ",\r\n" +
         JsonSymbolsAndBytes(encoding.symbols, encoding.bytes);
}

std::string FormatJt4Include(const Jt4Encoding& encoding) {
  return "    ;  JT4 Symbols  generated from TALVOR\r\n"
         "    ;  Message data '" +
         encoding.decoded + "'  (" + std::string(Jt4TypeName(encoding.type)) +
         ")\r\n" + ByteRows(encoding.bytes, "\r\n    de  ");
}

std::string FormatJt4Header(const Jt4Encoding& encoding) {
  // JT4_SYMBOL_COUNT has the same value and text as in the encoder
  // library's header, so both may be included in either order.
  return "/* JT4 symbols generated by talvor\r\n"
         " * Message data '" +
         CommentText(encoding.decoded, JT4_ALPHABET) + "' (" +
         std::string(Jt4TypeName(encoding.type)) +
         ")\r\n"
         " * On an AVR, #include <avr/pgmspace.h> and #define JT4_STORAGE\r\n"
         " * PROGMEM before this header to keep the arrays in flash.\r\n"
         " */\r\n"
         "#ifndef JT4_SYMBOLS_H_\r\n"
         "#define JT4_SYMBOLS_H_\r\n"
         "\r\n"
         "#include <stdint.h>\r\n"
         "\r\n"
         "#ifndef JT4_SYMBOL_COUNT\r\n"
         "#define JT4_SYMBOL_COUNT 206\r\n"
         "#endif\r\n"
         "#ifndef JT4_STORAGE\r\n"
         "#define JT4_STORAGE\r\n"
         "#endif\r\n"
         "\r\n"
         "/* The channel symbols, 0 to 3, in sending order. */\r\n"
         "static const uint8_t jt4_symbols[206] JT4_STORAGE = {\r\n" +
         Rows(SymbolCells(encoding.symbols), 16, "    ") +
         "};\r\n"
         "\r\n"
         "/* Four symbols to a byte, the first in bits 7-6; the last byte\r\n"
         " * holds the last two symbols in its top four bits. */\r\n"
         "static const uint8_t jt4_symbol_bytes[52] JT4_STORAGE = {\r\n" +
         Rows(ByteCells(encoding.bytes), 8, "    ") +
         "};\r\n"
         "\r\n"
         "#endif /* JT4_SYMBOLS_H_ */\r\n";
}

std::string FormatJt4Json(std::string_view raw, const Jt4Encoding& encoding) {
  std::string bits;
  for (uint8_t bit : encoding.source_bits) bits.push_back('0' + bit);
  return "{\r\n"
         "  \"mode\": \"jt4\",\r\n"
         "  \"message\": " +
         JsonString(std::string(raw)) +
         ",\r\n"
         "  \"decoded\": " +
         JsonString(encoding.decoded) +
         ",\r\n"
         "  \"message_type\": " +
         JsonString(std::string(Jt4TypeName(encoding.type))) +
         ",\r\n"
         "  \"source_bits\": \"" +
         bits + "\",\r\n" +
         JsonSymbolsAndBytes(encoding.symbols, encoding.bytes);
}

std::string FormatSymbolFile(SymbolFormat format, uint16_t address,
                             const Encoding& encoding) {
  const bool jt4 = encoding.mode == Mode::kJt4;
  switch (format) {
    case SymbolFormat::kHeader:
      return jt4 ? FormatJt4Header(encoding.jt4) : FormatPi4Header(encoding.pi4);
    case SymbolFormat::kIntelHex:
      return FormatSymbolHex(SymbolBytesOf(encoding), address);
    case SymbolFormat::kPic16Hex:
      return FormatSymbolPic16Hex(SymbolBytesOf(encoding), address);
    case SymbolFormat::kJson:
      return jt4 ? FormatJt4Json(encoding.raw, encoding.jt4)
                 : FormatPi4Json(encoding.pi4);
    case SymbolFormat::kInclude:
      break;
  }
  return jt4 ? FormatJt4Include(encoding.jt4) : FormatPi4Include(encoding.pi4);
}

}  // namespace talvor
