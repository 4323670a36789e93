// SPDX-License-Identifier: GPL-3.0-or-later
// A small strict JSON reader for the tests that check a program's JSON
// output: objects, arrays, strings with their escapes, numbers, true,
// false and null, as RFC 8259 has them. Anything else, trailing text, a
// duplicate key or a lone surrogate included, reads as nothing.
#ifndef SHARED_TESTING_JSON_H_
#define SHARED_TESTING_JSON_H_

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace test_support {

// Turns JSON text into a tree of values by recursive descent. ParseJson passes the text to
// JsonReader::Parse, whose methods share one cursor, at_, that only moves forward. Value looks at
// the next character, sets the kind and calls the matching method, and Object and Array call Value
// again for what they hold. A false from any of them ends the parse, and the half-built tree is
// dropped.
struct JsonValue {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  bool boolean = false;
  double number = 0;
  std::string text;              // a string's characters, in UTF-8
  std::vector<JsonValue> items;  // an array's values
  std::vector<std::pair<std::string, JsonValue>> members;  // in order

  // An object's member, or nullptr.
  const JsonValue* Find(std::string_view key) const {
    // On a value that is not an object the list is empty, so the result is nullptr. The pointer
    // found leads into this value and is good only while it lives unchanged.
    for (const auto& [name, value] : members) {
      if (name == key) return &value;
    }
    return nullptr;
  }
};

class JsonReader {
 public:
  static std::optional<JsonValue> Parse(std::string_view text) {
    JsonReader reader(text);
    JsonValue value;
    if (!reader.Value(value, 0)) return std::nullopt;
    reader.SkipBlanks();
    if (reader.at_ != text.size()) return std::nullopt;
    return value;
  }

 private:
  explicit JsonReader(std::string_view text) : text_(text) {}

  bool AtEnd() const { return at_ >= text_.size(); }
  // The '\0' at the end starts no token, so callers can test the result without a bounds check.
  char Peek() const { return AtEnd() ? '\0' : text_[at_]; }

  void SkipBlanks() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' ||
                        Peek() == '\r')) {
      ++at_;
    }
  }

  bool Take(char c) {
    if (AtEnd() || Peek() != c) return false;
    ++at_;
    return true;
  }

  bool Word(std::string_view word) {
    // A rest that is too short, such as "tru", compares unequal. What follows the word is left to
    // the caller: in "truex" the x fails there.
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  bool Value(JsonValue& value, int depth) {
    // Bounds the recursion, and so the stack. The outermost value has depth 0, so 65 nested arrays
    // parse and a 66th is refused.
    if (depth > 64) return false;
    SkipBlanks();
    switch (Peek()) {
      case '{':
        value.kind = JsonValue::Kind::kObject;
        return Object(value, depth);
      case '[':
        value.kind = JsonValue::Kind::kArray;
        return Array(value, depth);
      case '"':
        value.kind = JsonValue::Kind::kString;
        return String(value.text);
      case 't':
        value.kind = JsonValue::Kind::kBool;
        value.boolean = true;
        return Word("true");
      case 'f':
        value.kind = JsonValue::Kind::kBool;
        return Word("false");
      case 'n':
        return Word("null");
      // Whatever starts no other value lands here, the end of the text included, and Number
      // refuses it for want of a digit.
      default:
        value.kind = JsonValue::Kind::kNumber;
        return Number(value.number);
    }
  }

  bool Object(JsonValue& value, int depth) {
    ++at_;
    SkipBlanks();
    // The empty object is settled before the loop, so after a comma a key must follow and {"a":1,}
    // fails.
    if (Take('}')) return true;
    do {
      SkipBlanks();
      std::string key;
      if (!String(key) || value.Find(key) != nullptr) return false;
      SkipBlanks();
      if (!Take(':')) return false;
      JsonValue member;
      if (!Value(member, depth + 1)) return false;
      value.members.emplace_back(std::move(key), std::move(member));
      SkipBlanks();
    } while (Take(','));
    return Take('}');
  }

  bool Array(JsonValue& value, int depth) {
    ++at_;
    SkipBlanks();
    if (Take(']')) return true;
    do {
      JsonValue item;
      if (!Value(item, depth + 1)) return false;
      value.items.push_back(std::move(item));
      SkipBlanks();
    } while (Take(','));
    return Take(']');
  }

  bool Digits() {
    const std::size_t start = at_;
    while (!AtEnd() && Peek() >= '0' && Peek() <= '9') ++at_;
    return at_ > start;
  }

  bool Number(double& number) {
    const std::size_t start = at_;
    Take('-');
    if (Take('0')) {
      if (Peek() >= '0' && Peek() <= '9') return false;  // no leading zero
    } else if (!Digits()) {
      return false;
    }
    if (Take('.') && !Digits()) return false;
    if (Take('e') || Take('E')) {
      // At most one sign is taken: in "1e+-5" the '-' is left and Digits fails.
      if (!Take('+')) Take('-');
      if (!Digits()) return false;
    }
    // The grammar is checked first because from_chars alone would also take "inf" or "01". A
    // number out of double's range, such as 1e999, gives an error and is refused.
    const auto result =
        std::from_chars(text_.data() + start, text_.data() + at_, number);
    return result.ec == std::errc() && result.ptr == text_.data() + at_;
  }

  bool Hex4(std::uint32_t& code) {
    code = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = Peek();
      int digit;
      if (c >= '0' && c <= '9') {
        digit = c - '0';
      } else if (c >= 'a' && c <= 'f') {
        digit = c - 'a' + 10;
      } else if (c >= 'A' && c <= 'F') {
        digit = c - 'A' + 10;
      } else {
        return false;
      }
      code = code * 16 + static_cast<std::uint32_t>(digit);
      ++at_;
    }
    return true;
  }

  // Expects a code point up to 0x10FFFF that is no surrogate, which Escape ensures. 0x20AC, for
  // example, takes the three-byte branch and becomes E2 82 AC.
  static void AppendUtf8(std::string& text, std::uint32_t code) {
    if (code < 0x80) {
      text += static_cast<char>(code);
    } else if (code < 0x800) {
      text += static_cast<char>(0xC0 | (code >> 6));
      text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      text += static_cast<char>(0xE0 | (code >> 12));
      text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      text += static_cast<char>(0xF0 | (code >> 18));
      text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  // Entered just past the backslash, with at least one character left.
  bool Escape(std::string& text) {
    const char c = Peek();
    ++at_;
    switch (c) {
      case '"':
      case '\\':
      case '/':
        text += c;
        return true;
      case 'b':
        text += '\b';
        return true;
      case 'f':
        text += '\f';
        return true;
      case 'n':
        text += '\n';
        return true;
      case 'r':
        text += '\r';
        return true;
      case 't':
        text += '\t';
        return true;
      case 'u': {
        std::uint32_t code;
        if (!Hex4(code)) return false;
        if (code >= 0xDC00 && code <= 0xDFFF) return false;
        if (code >= 0xD800 && code <= 0xDBFF) {
          std::uint32_t low;
          if (!Word("\\u") || !Hex4(low) || low < 0xDC00 || low > 0xDFFF) {
            return false;
          }
          // Each half gives ten bits: D83D DE00 is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
          code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        AppendUtf8(text, code);
        return true;
      }
      default:
        return false;
    }
  }

  bool String(std::string& text) {
    if (!Take('"')) return false;
    while (!AtEnd()) {
      const char c = Peek();
      // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8
      // text would be refused as control characters.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      ++at_;
      if (c == '"') return true;
      if (c != '\\') {
        text += c;
      } else if (AtEnd() || !Escape(text)) {
        return false;
      }
    }
    return false;
  }

  // A view, so the text must outlive the reader; the values made from it hold copies and do not
  // need it.
  std::string_view text_;
  std::size_t at_ = 0;
};

inline std::optional<JsonValue> ParseJson(std::string_view text) {
  return JsonReader::Parse(text);
}

}  // namespace test_support

#endif  // SHARED_TESTING_JSON_H_
