// SPDX-License-Identifier: GPL-3.0-or-later
#include "talvor/core/console_keys.h"

namespace talvor {
namespace {

// Virtual key codes of the Windows console.
constexpr uint16_t kBackspaceKey = 0x08;
constexpr uint16_t kEnterKey = 0x0D;
constexpr uint16_t kShiftKey = 0x10;
constexpr uint16_t kCtrlKey = 0x11;
constexpr uint16_t kAltKey = 0x12;
constexpr uint16_t kCapsLockKey = 0x14;
constexpr uint16_t kNumLockKey = 0x90;
constexpr uint16_t kScrollLockKey = 0x91;
// The left and right Shift, Ctrl and Alt keys, as some events name them.
constexpr uint16_t kFirstSidedModifier = 0xA0;
constexpr uint16_t kLastSidedModifier = 0xA5;

constexpr uint32_t kAltPressed = 0x1 | 0x2;
constexpr uint32_t kCtrlPressed = 0x4 | 0x8;

std::string Utf8(uint32_t code_point) {
  std::string bytes;
  if (code_point < 0x80) {
    bytes.push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    bytes.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    bytes.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else if (code_point < 0x10000) {
    bytes.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
    bytes.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    bytes.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    bytes.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
    bytes.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
    bytes.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    bytes.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
  return bytes;
}

std::string Feed(LineInput& line, std::string_view bytes) {
  std::string echo;
  for (char b : bytes) echo += EditLine(line, static_cast<unsigned char>(b));
  return echo;
}

// The code point a character key yields, or 0 when it yields none the
// line takes: control characters, halves of a pair that do not match.
uint32_t TypedCodePoint(KeyedLine& keyed, char16_t unit) {
  char16_t high = keyed.high_surrogate;
  keyed.high_surrogate = 0;
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    keyed.high_surrogate = unit;
    return 0;
  }
  if (unit >= 0xDC00 && unit <= 0xDFFF) {
    if (high == 0) return 0;
    return 0x10000 + ((static_cast<uint32_t>(high) - 0xD800) << 10) +
           (static_cast<uint32_t>(unit) - 0xDC00);
  }
  return unit < 0x20 || unit == 0x7F ? 0 : unit;
}

}  // namespace

std::string TypeKey(KeyedLine& keyed, const KeyEvent& key) {
  // Alt+numpad digits deliver their character with the release of Alt.
  bool alt_code = !key.down && key.virtual_key == kAltKey;
  if (!key.down && !alt_code) return "";
  std::string echo;
  for (int i = 0; i < key.repeat && !keyed.line.done; ++i) {
    if (key.virtual_key == kEnterKey) {
      keyed.high_surrogate = 0;
      echo += Feed(keyed.line, "\n");
    } else if (key.virtual_key == kBackspaceKey) {
      keyed.high_surrogate = 0;
      echo += Feed(keyed.line, "\b");
    } else if ((key.control_keys & kAltPressed) != 0 &&
               (key.control_keys & kCtrlPressed) == 0 && !alt_code) {
      // Alt with a key is a command, not text; AltGr reports Ctrl+Alt.
      keyed.high_surrogate = 0;
    } else if (uint32_t code_point = TypedCodePoint(keyed, key.character)) {
      echo += Feed(keyed.line, Utf8(code_point));
    }
  }
  return echo;
}

bool CancelsPrompt(const KeyEvent& key) {
  constexpr uint16_t kCancelKey = 0x03;  // Ctrl+Break
  constexpr uint16_t kCKey = 'C';
  if (!key.down) return false;
  return key.character == 0x03 || key.virtual_key == kCancelKey ||
         (key.virtual_key == kCKey && (key.control_keys & kCtrlPressed) != 0 &&
          (key.control_keys & kAltPressed) == 0);
}

bool EndsKeyWait(const KeyEvent& key) {
  if (!key.down) return false;
  switch (key.virtual_key) {
    case kShiftKey:
    case kCtrlKey:
    case kAltKey:
    case kCapsLockKey:
    case kNumLockKey:
    case kScrollLockKey:
      return false;
    default:
      return key.virtual_key < kFirstSidedModifier ||
             key.virtual_key > kLastSidedModifier;
  }
}

}  // namespace talvor
