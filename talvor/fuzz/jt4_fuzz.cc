// SPDX-License-Identifier: GPL-3.0-or-later
// JT4 from raw bytes to talvor's files, and any 72 source bits back to
// text: whatever arrives, a message is refused or sent as well-formed
// symbols, and a receiver's text (beaconbench decodes whatever it hears)
// is short, terminated and of the alphabet.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "beacon_encoder.h"
#include "talvor/core/jt4_encoding.h"
#include "talvor/core/symbol_formats.h"
#include "talvor/fuzz/fuzz_check.h"

namespace talvor {
namespace {

constexpr std::string_view kAlphabet = JT4_ALPHABET;

void CheckReceivedText(const char* text) {
  size_t length = 0;
  while (length <= JT4_MESSAGE_LENGTH && text[length] != '\0') ++length;
  Check(length <= JT4_MESSAGE_LENGTH, "received text ends within 22");
  for (size_t k = 0; k < length; ++k) {
    Check(kAlphabet.find(text[k]) != std::string_view::npos,
          "received text is of the alphabet");
  }
  Check(length == 0 || text[length - 1] != ' ', "no trailing space");
}

}  // namespace
}  // namespace talvor

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talvor;
  const std::string_view raw(reinterpret_cast<const char*>(data), size);

  // Any 72 bits, as a decoder may hand them over.
  if (size >= JT4_SOURCE_BYTE_COUNT) {
    char text[JT4_MESSAGE_LENGTH + 1];
    jt4_unpack_message(data, text);
    CheckReceivedText(text);
  }

  const Jt4Encoding encoding = EncodeJt4(raw);
  Check(encoding.type >= JT4_BAD_CHARACTER && encoding.type != 0 &&
            encoding.type <= JT4_FREE_TEXT,
        "a type or a refusal");
  if (encoding.type < 0) {
    Check(!Jt4RefusalText(encoding, raw, true).empty(), "a refusal says why");
    return 0;
  }
  CheckReceivedText(encoding.decoded.c_str());
  Check(encoding.typed.size() <= JT4_MESSAGE_LENGTH, "22 characters read");

  int coded_ones = 0, interleaved_ones = 0;
  for (size_t k = 0; k < JT4_SYMBOL_COUNT; ++k) {
    coded_ones += encoding.coded[k];
    interleaved_ones += encoding.interleaved[k];
  }
  Check(coded_ones == interleaved_ones, "interleaving only reorders");
  // The sync vector, or all of it inverted.
  const uint8_t inverted = (encoding.symbols[0] & 1) ^ jt4_sync_bit(0);
  for (uint8_t k = 0; k < JT4_SYMBOL_COUNT; ++k) {
    const uint8_t symbol = encoding.symbols[k];
    Check(symbol <= 3, "symbols are 0 to 3");
    Check((symbol & 1) == (jt4_sync_bit(k) ^ inverted),
          "low bits are the sync vector");
    Check((symbol >> 1) == encoding.interleaved[k],
          "high bit of every symbol is the data bit");
    Check(((encoding.bytes[k / 4] >> (6 - 2 * (k % 4))) & 3) == symbol,
          "bytes carry the symbols four to a byte, first on top");
  }
  Check((encoding.bytes[51] & 0x0F) == 0, "the last byte is padded");

  const std::string include = FormatJt4Include(encoding);
  Check(include.find("\r\n    de  0x") != std::string::npos &&
            include.find('\n', include.rfind("de  ")) == std::string::npos,
        "the include file ends in its last de line");
  const Encoding given = Encode(Mode::kJt4, raw);
  for (SymbolFormat format : {SymbolFormat::kHeader, SymbolFormat::kIntelHex,
                              SymbolFormat::kPic16Hex, SymbolFormat::kJson}) {
    Check(!FormatSymbolFile(format, 0, given).empty(), "every format");
  }
  return 0;
}
