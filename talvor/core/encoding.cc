// SPDX-License-Identifier: GPL-3.0-or-later
#include "talvor/core/encoding.h"

namespace talvor {

// The library's stages one after the other, each result kept.
Pi4Encoding EncodePi4(std::string_view raw) {
  Pi4Encoding encoding;
  encoding.value = PackMessage(NormaliseMessage(raw));
  // Unpacked from the packed value rather than copied from `raw`, so the text shows what the
  // symbols really carry.
  encoding.text = UnpackMessage(encoding.value);
  pi4_convolutional_encode(static_cast<uint64_t>(encoding.value),
                           encoding.coded.data());
  // The interleaver and the sync merge work in place, so each starts from a copy and the earlier
  // stage stays readable.
  encoding.interleaved = encoding.coded;
  pi4_interleave(encoding.interleaved.data());
  encoding.symbols = encoding.interleaved;
  pi4_merge_sync(encoding.symbols.data());
  pi4_pack_symbols(encoding.symbols.data(), encoding.bytes.data());
  return encoding;
}

Encoding Encode(Mode mode, std::string_view raw) {
  Encoding encoding{mode, std::string(raw), {}, {}};
  if (mode == Mode::kJt4) {
    encoding.jt4 = EncodeJt4(raw);
  } else {
    encoding.pi4 = EncodePi4(raw);
  }
  return encoding;
}

bool Refused(const Encoding& encoding) {
  return encoding.mode == Mode::kJt4 && encoding.jt4.type < 0;
}

// The PI4 span points into `encoding` itself, so the caller must keep that object alive while
// using the bytes.
std::span<const uint8_t> SymbolBytesOf(const Encoding& encoding) {
  if (encoding.mode == Mode::kJt4) return encoding.jt4.bytes;
  return encoding.pi4.bytes;
}

}  // namespace talvor
