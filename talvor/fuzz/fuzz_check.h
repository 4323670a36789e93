// SPDX-License-Identifier: GPL-3.0-or-later
// What talvor's fuzz targets share: the property check of every fuzz
// target, and the length of a UTF-8 character for the properties of text.
#ifndef TALVOR_FUZZ_FUZZ_CHECK_H_
#define TALVOR_FUZZ_FUZZ_CHECK_H_

#include <cstddef>
#include <string_view>

#include "shared/testing/fuzz_check.h"

namespace talvor {

using test_support::Check;

// Length of the well-formed UTF-8 character at the start of `text`, 0
// when there is none.
inline size_t Utf8Length(std::string_view text) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  size_t length = byte(0) < 0x80                       ? 1
                  : byte(0) >= 0xC2 && byte(0) <= 0xDF ? 2
                  : byte(0) >= 0xE0 && byte(0) <= 0xEF ? 3
                  : byte(0) >= 0xF0 && byte(0) <= 0xF4 ? 4
                                                       : 0;
  if (length == 0 || length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return 0;
  }
  return length;
}

}  // namespace talvor

#endif  // TALVOR_FUZZ_FUZZ_CHECK_H_
