// SPDX-License-Identifier: GPL-3.0-or-later
#include "talvor/core/jt4_encoding.h"

#include <algorithm>
#include <vector>

#include "shared/text/jt4_alphabet.h"
#include "talvor/core/utf8.h"

namespace talvor {

// The library's stages one after the other, each result kept: the source
// bits, then the shared code and interleaver for the report's stages, and
// the library's own last stage for the symbols.
Jt4Encoding EncodeJt4(std::string_view raw) {
  Jt4Encoding encoding;
  const std::string message(raw);
  jt4_source source;
  // A NUL inside the text would end the C string early and only the part before it would be
  // packed, so such a message is refused without asking the packer.
  encoding.type = message.find('\0') != std::string::npos
                      ? JT4_BAD_CHARACTER
                      : jt4_pack_message(message.c_str(), &source);
  if (encoding.type == JT4_BAD_CHARACTER) {
    const std::size_t at = shared::FirstOutsideJt4Alphabet(raw);
    if (at != std::string_view::npos) encoding.outside = raw[at];
  }
  if (encoding.type < 0) return encoding;

  // The buffer serves twice: it is copied to `typed` before the unpacker overwrites it.
  char text[JT4_MESSAGE_LENGTH + 1] = {};
  const int length = jt4_normalise_message(message.c_str(), text);
  encoding.typed.assign(text, static_cast<size_t>(length));
  while (!encoding.typed.empty() && encoding.typed.back() == ' ') {
    encoding.typed.pop_back();
  }
  // Read back from the packed bits, not from `typed`, so whatever packing dropped shows up as a
  // difference in Jt4Survives.
  jt4_unpack_message(source.bits, text);
  encoding.decoded = text;

  // The highest bit of each byte comes first: k = 10 reads byte 1 shifted right by 5.
  for (size_t k = 0; k < encoding.source_bits.size(); ++k) {
    encoding.source_bits[k] = source.bits[k / 8] >> (7 - k % 8) & 1;
  }
  beacon_convolutional_encode(source.bits, JT4_SOURCE_BIT_COUNT,
                              encoding.coded.data());
  // The interleaver works in place, so it gets a copy and `coded` keeps its order for the report.
  encoding.interleaved = encoding.coded;
  beacon_interleave(encoding.interleaved.data(), JT4_SYMBOL_COUNT);
  // This starts again from `source`, so changing `coded` or `interleaved` above alters the report
  // but neither the symbols nor the bytes packed from them.
  jt4_encode_source(&source, encoding.symbols.data());
  jt4_pack_symbols(encoding.symbols.data(), encoding.bytes.data());
  return encoding;
}

std::string_view Jt4TypeName(int type) {
  switch (type) {
    case JT4_STANDARD:
      return "standard";
    case JT4_PREFIX:
      return "type 1 prefix";
    case JT4_SUFFIX:
      return "type 1 suffix";
    case JT4_LONG_PREFIX:
      return "type 2 prefix";
    case JT4_LONG_SUFFIX:
      return "type 2 suffix";
    case JT4_FREE_TEXT:
      return "free text";
    default:
      return "none";
  }
}

// An exact comparison, which relies on the trailing spaces having been cut from `typed`. A refused
// message has both texts empty and so counts as surviving; check for a negative type first.
bool Jt4Survives(const Jt4Encoding& encoding) {
  return encoding.decoded == encoding.typed;
}

namespace {

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start < text.size()) {
    // The last word has no space after it, so npos is brought down to the text's end. In a run of
    // spaces `end` equals `start`, and no empty word is added.
    const std::size_t end = std::min(text.find(' ', start), text.size());
    if (end > start) words.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

// The call of a compound call: its longest part around the '/'.
std::string BaseCall(const std::string& call) {
  // Split at the first '/' only, and a tie goes to the part before it: "PJ4/K1ABC" and "K1ABC/P"
  // both give "K1ABC".
  const std::size_t slash = call.find('/');
  if (slash == std::string::npos) return call;
  const std::string before = call.substr(0, slash);
  const std::string after = call.substr(slash + 1);
  return before.size() >= after.size() ? before : after;
}

}  // namespace

std::string Jt4ReceivedAsNote(const Jt4Encoding& encoding) {
  if (Jt4Survives(encoding)) return "";
  const std::string received =
      "Received as '" + encoding.decoded + "', not as typed: ";
  // Free text has no call or locator positions, so it is answered before the word-by-word checks
  // below.
  if (encoding.type == JT4_FREE_TEXT) {
    return received +
           "free text keeps 13 characters; type at most 13, or two calls "
           "and a locator or report";
  }
  std::vector<std::string> typed = Words(encoding.typed);
  const std::vector<std::string> decoded = Words(encoding.decoded);
  // Looks for a compound call that came through while later words did not. Typed "CQ PJ4/K1ABC
  // FN42" and decoded "CQ PJ4/K1ABC" stop at i = 1: FN42 is lost, and the advice is "CQ K1ABC
  // FN42". As `typed` is the longer list here, typed[i] is never the lost last word.
  for (std::size_t i = 0; i < decoded.size() && i < typed.size(); ++i) {
    if (decoded[i].find('/') == std::string::npos ||
        typed.size() <= decoded.size()) {
      continue;
    }
    const std::string lost = typed.back();
    typed[i] = BaseCall(typed[i]);
    return received + "a call with a prefix or suffix (" + decoded[i] +
           ") leaves no room for " + lost + "; type '" + Joined(typed) +
           "' to send " + lost + " with the plain call";
  }
  std::string why;
  // Words are paired by position, and each pair that differs adds its own reason: "FN42AB" against
  // "FN42" is a shortened locator.
  for (std::size_t i = 0; i < decoded.size() && i < typed.size(); ++i) {
    if (typed[i] == decoded[i]) continue;
    if (!why.empty()) why += "; ";
    if (typed[i].size() == 6 && decoded[i].size() == 4 &&
        typed[i].starts_with(decoded[i])) {
      why += "a 6-character locator is sent as its first 4 (" + decoded[i] +
             ")";
    } else {
      why += typed[i] + " is sent as " + decoded[i];
    }
  }
  // Every pair matched, so the difference lies outside the pairs, such as in extra typed words.
  if (why.empty()) why = "JT4 has no room for the rest";
  return received + why + "; type '" + encoding.decoded +
         "' to send it as received";
}

std::string Jt4CodeNote(const Jt4Encoding& encoding) {
  if (encoding.type < 0) return "";
  const std::vector<std::string> words = Words(encoding.typed);
  // The size test must come first, as words[1] exists only from two words on. "K1ABC CQ"
  // qualifies, "CQ K1ABC" does not.
  const bool no_call = words.size() >= 2 && (words[1] == "CQ" ||
                                             words[1] == "QRZ" ||
                                             words[1] == "DE");
  if (encoding.type == JT4_FREE_TEXT && no_call) {
    return "Sent as free text '" + encoding.decoded + "': " + words[1] +
           " is no call, so this is no standard message; WSJT-X's jt4code "
           "packs it as one all the same, whose second call a receiver "
           "shows as '......'";
  }
  return "";
}

std::string Jt4RefusalText(const Jt4Encoding& encoding, std::string_view raw,
                           bool quotes_kept, std::string_view typed_utf8) {
  // For an empty or all-space text the search gives npos, and npos + 1 wraps to 0, so `quoted` is
  // empty.
  const std::string_view quoted = raw.substr(0, raw.find_last_not_of(' ') + 1);
  // More than two characters, so that a lone quote or an empty pair does not lead to advice to
  // type nothing.
  if (quotes_kept && quoted.size() > 2 && quoted.front() == '"' &&
      quoted.back() == '"') {
    return "Cannot send the message: the quotes are part of it; type talvor "
           "--mode jt4 " +
           std::string(quoted.substr(1, quoted.size() - 2));
  }
  const std::string what =
      "; JT4 sends two calls (or CQ, QRZ, DE) and a locator or report, or "
      "up to 13 characters of 0-9, A-Z, space and + - . / ?";
  if (encoding.type == JT4_EMPTY) {
    return "Nothing to send: the message is empty" + what;
  }
  // Unsigned, so that a character above 0x7F is numbered 128 to 255 even where char is signed.
  const auto byte = static_cast<uint8_t>(encoding.outside);
  std::string shown = shared::ShownAsItself(encoding.outside)
                          ? std::string{'\'', encoding.outside, '\''}
                          : "byte " + std::to_string(byte);
  if (byte == static_cast<uint8_t>(kOutsideCodePage)) {
    shown = "a character outside the code page";
    const std::vector<TypedCharacter> typed = DecodeUtf8(typed_utf8);
    // `raw` must be the text that was encoded; `outside` was taken from it, so the search
    // succeeds. The equal sizes checked below make `at` valid in `typed` too, and an empty
    // `typed_utf8` fails that check before typed[at] is read.
    const size_t at = raw.find(kOutsideCodePage);
    // Where the text is known only after the code page (Windows' command
    // line), the character is gone: a SUB of its own is not shown.
    if (typed.size() == raw.size() && typed[at].byte == kOutsideCodePage &&
        typed[at].shown.size() > 1) {
      shown = "'" + typed[at].shown + "'";
    }
  }
  return "Cannot send the message: " + shown + " is not in JT4's alphabet" +
         what;
}

}  // namespace talvor
