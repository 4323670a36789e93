// SPDX-License-Identifier: GPL-3.0-or-later
// The message path from raw bytes to the include file's text, checked
// stage by stage: whatever arrives, the beacon must get a well-formed file
// that says what is sent.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "beacon_encoder.h"
#include "talvor/core/encoding.h"
#include "talvor/core/line_input.h"
#include "talvor/core/message.h"
#include "talvor/core/symbol_formats.h"
#include "talvor/fuzz/fuzz_check.h"

namespace talvor {
namespace {

constexpr PackedValue kLimit = 4347792138496;  // 38^8

// The coded bits of "PI4 TEST", against which the code's linearity is
// checked, and the symbols of all-zero data, which are the sync vector.
const Pi4SymbolValues kPi4TestBits = EncodePi4("PI4 TEST").coded;
const Pi4SymbolValues kSyncOnly = EncodePi4("00000000").symbols;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the 37 byte cells back out of the file's "de" lines.
bool ReadCells(std::string_view file, Pi4SymbolBytes& bytes) {
  size_t count = 0;
  for (size_t at = file.find("0x"); at != std::string_view::npos;
       at = file.find("0x", at + 4)) {
    if (at + 4 > file.size() || count == bytes.size()) return false;
    int high = HexDigit(file[at + 2]), low = HexDigit(file[at + 3]);
    if (high < 0 || low < 0) return false;
    bytes[count++] = static_cast<uint8_t>(high * 16 + low);
  }
  return count == bytes.size();
}

void CheckMessagePath(std::string_view raw) {
  const MessageText text = NormaliseMessage(raw);
  Check(text.size() == 8, "MessageText is 8 bytes");

  const Pi4Encoding encoding = EncodePi4(raw);
  const PackedValue value = encoding.value;
  Check(value == PackMessage(text), "Encode packs the normalised message");
  Check(value >= 0 && value < kLimit, "PackedValue below 38^8");

  const DecodedMessage& decoded = encoding.text;
  Check(decoded.size() == 8, "DecodedMessage is 8 characters");
  for (size_t i = 0; i < 8; ++i) {
    Check(SymbolAlphabet.find(decoded[i]) != std::string_view::npos,
          "DecodedMessage is made of alphabet characters");
    // What goes on the air is the typed character, upper-cased, or a
    // space in place of anything the alphabet lacks.
    char typed = text[i];
    bool known = SymbolAlphabet.find(typed) != std::string_view::npos;
    Check(decoded[i] == (known ? typed : ' '),
          "DecodedMessage shows the normalised message");
  }
  Check(PackMessage(decoded) == value, "DecodedMessage packs to PackedValue");
  // The user hears of every change but raised lower case and filling out.
  const bool cut =
      raw.size() > 8 && raw.find_first_not_of(' ', 8) != std::string_view::npos;
  const std::string notice = SentAsNotice(raw, decoded, false);
  Check(notice.empty() == (text == decoded && !cut),
        "a Sent as notice exactly when the message sent is not the one given");
  Check(notice.empty() || notice.starts_with("Sent as '" + decoded + "': "),
        "the notice names what is sent");

  const Pi4SymbolValues& coded = encoding.coded;
  // The code is linear over GF(2): the bits of the exclusive-or of two
  // messages are the exclusive-or of their bits. Each pair starts as bit
  // 41 of the value twice and the flush leaves bit 0 twice at the end.
  Pi4SymbolValues sum;
  pi4_convolutional_encode(static_cast<uint64_t>(value ^ 2914980037877),
                           sum.data());
  for (size_t k = 0; k < coded.size(); ++k) {
    Check(coded[k] <= 1, "coded bits are bits");
    Check((coded[k] ^ kPi4TestBits[k]) == sum[k], "the code is linear");
  }
  const int top = (value >> 41) & 1, bottom = value & 1;
  Check(coded[0] == top && coded[1] == top, "first pair is bit 41");
  Check(coded[144] == bottom && coded[145] == bottom, "last pair is bit 0");

  const Pi4SymbolValues& interleaved = encoding.interleaved;
  int coded_ones = 0, interleaved_ones = 0;
  for (size_t k = 0; k < coded.size(); ++k) {
    coded_ones += coded[k];
    interleaved_ones += interleaved[k];
    Check(interleaved[k] <= 1, "interleaved bits are bits");
  }
  Check(coded_ones == interleaved_ones, "interleaving only reorders");

  const Pi4SymbolValues& symbols = encoding.symbols;
  for (size_t k = 0; k < 146; ++k) {
    Check(symbols[k] <= 3, "symbols are 0 to 3");
    Check((symbols[k] & 1) == kSyncOnly[k],
          "low bit of every symbol is the sync vector");
    Check((symbols[k] >> 1) == interleaved[k],
          "high bit of every symbol is the data bit");
  }

  const Pi4SymbolBytes& bytes = encoding.bytes;
  for (size_t k = 0; k < 146; ++k) {
    Check(((bytes[k / 4] >> (6 - 2 * (k % 4))) & 3) == symbols[k],
          "bytes carry the symbols four to a byte, first on top");
  }
  Check((bytes[36] & 0x0F) == 0, "the last byte is padded with zeros");

  // What a beacon encodes for itself is what talvor writes for it; the
  // library's message ends at a NUL, talvor's does not.
  if (raw.find('\0') == std::string_view::npos) {
    uint8_t sent[146];
    pi4_encode(std::string(raw).c_str(), sent);
    for (size_t k = 0; k < 146; ++k) {
      Check(sent[k] == symbols[k], "the library encodes as talvor does");
    }
  }

  const std::string include = FormatPi4Include(encoding);
  const std::string_view file = include;
  Check(file.size() == 357, "include text is 357 bytes");
  std::vector<std::string_view> lines;
  std::string_view rest = file;
  for (size_t end; (end = rest.find("\r\n")) != std::string_view::npos;) {
    lines.push_back(rest.substr(0, end));
    rest.remove_prefix(end + 2);
  }
  lines.push_back(rest);
  Check(lines.size() == 8, "two comment lines, an empty line, five de lines");
  Check(lines[0].starts_with("    ;") &&
            lines[1] == "    ;  Message data '" + decoded + "'" &&
            lines[2].empty(),
        "the comment lines name the message");
  for (size_t k = 3; k < 8; ++k) {
    Check(lines[k].starts_with("    de  0x"), "de lines");
  }
  Pi4SymbolBytes listed{};
  Check(ReadCells(file, listed) && listed == bytes,
        "the file lists exactly the packed bytes");
  Pi4SymbolBytes shown{};
  Check(ReadCells(FormatByteRows(bytes), shown) && shown == bytes,
        "the console lists exactly the packed bytes");
}

}  // namespace
}  // namespace talvor

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view raw(reinterpret_cast<const char*>(data), size);
  // As typed at a prompt that hands over 8-bit characters, and as a
  // command tail that arrives as UTF-8.
  talvor::CheckMessagePath(raw);
  const std::string decoded = talvor::ToCodePage(raw);
  if (decoded != raw) talvor::CheckMessagePath(decoded);
  return 0;
}
