// SPDX-License-Identifier: GPL-3.0-or-later
// The UTF-8 decoder that turns typed or passed text into 8-bit
// characters, on arbitrary bytes: every byte must be accounted for, one
// character per well-formed sequence or per invalid byte.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "talvor/core/utf8.h"
#include "talvor/fuzz/fuzz_check.h"

namespace talvor {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Every byte of the input is accounted for: a decoded character shows the
// bytes it came from, an invalid byte shows U+FFFD and keeps its value.
void CheckDecoder(std::string_view bytes) {
  const std::vector<TypedCharacter> characters = DecodeUtf8(bytes);
  std::string rebuilt;
  for (const TypedCharacter& c : characters) {
    unsigned char code = static_cast<unsigned char>(c.byte);
    if (c.shown == kReplacement && code >= 0x80) {
      rebuilt.push_back(c.byte);
      continue;
    }
    Check(Utf8Length(c.shown) == c.shown.size(),
          "a decoded character is one UTF-8 sequence");
    Check(c.shown.size() > 1 || c.byte == c.shown[0],
          "ASCII stands for itself");
    rebuilt += c.shown;
  }
  Check(rebuilt == bytes, "decoding accounts for every byte");
  Check(ToCodePage(bytes).size() == characters.size(),
        "one 8-bit character per character");
}

}  // namespace
}  // namespace talvor

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  talvor::CheckDecoder(
      std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
