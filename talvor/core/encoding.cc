// SPDX-License-Identifier: GPL-3.0-or-later
#include "talvor/core/encoding.h"

namespace talvor {

// The library's stages one after the other, each result kept.
Encoding Encode(std::string_view raw) {
  Encoding encoding;
  encoding.value = PackMessage(NormaliseMessage(raw));
  encoding.text = UnpackMessage(encoding.value);
  pi4_convolutional_encode(static_cast<uint64_t>(encoding.value),
                           encoding.coded.data());
  encoding.interleaved = encoding.coded;
  pi4_interleave(encoding.interleaved.data());
  encoding.symbols = encoding.interleaved;
  pi4_merge_sync(encoding.symbols.data());
  pi4_pack_symbols(encoding.symbols.data(), encoding.bytes.data());
  return encoding;
}

}  // namespace talvor
