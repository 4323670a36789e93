// SPDX-License-Identifier: GPL-3.0-or-later
// The one reading of "the first character JT4 cannot send", for talvor's
// and beaconbench's refusals of a message the encoder will not take;
// each program words the refusal its own way.
#ifndef SHARED_TEXT_JT4_ALPHABET_H_
#define SHARED_TEXT_JT4_ALPHABET_H_

#include <cstddef>
#include <string_view>

#include "beacon_encoder.h"

namespace shared {

// Where in `message` the first character outside JT4's alphabet is (a
// small letter counts as its capital, a NUL as outside), or npos.
inline std::size_t FirstOutsideJt4Alphabet(std::string_view message) {
  const std::string_view alphabet = JT4_ALPHABET;
  for (std::size_t k = 0; k < message.size(); ++k) {
    const char c = message[k];
    const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A')
                                            : c;
    if (alphabet.find(upper) == std::string_view::npos) return k;
  }
  return std::string_view::npos;
}

// Whether a refusal shows the character as itself, in quotes, rather
// than as the number of its byte: printable ASCII. The space is in the
// alphabet, so it is never the character refused.
inline bool ShownAsItself(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte > 0x20 && byte < 0x7F;
}

}  // namespace shared

#endif  // SHARED_TEXT_JT4_ALPHABET_H_
