// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVOR_CORE_CONSOLE_KEYS_H_
#define TALVOR_CORE_CONSOLE_KEYS_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "talvor/core/line_input.h"

namespace talvor {

// A console key event in the terms of the Windows console: virtual key
// code, the UTF-16 unit it yields (0 for none) and the state of the
// modifier keys (RIGHT_ALT_PRESSED = 1, LEFT_ALT_PRESSED = 2,
// RIGHT_CTRL_PRESSED = 4, LEFT_CTRL_PRESSED = 8).
struct KeyEvent {
  bool down = true;
  uint16_t virtual_key = 0;
  char16_t character = 0;
  uint32_t control_keys = 0;
  int repeat = 1;
};

// The prompt's line fed by key events; a character beyond the basic plane
// comes as two events, so the first half waits here for the second.
struct KeyedLine {
  LineInput line;
  char16_t high_surrogate = 0;
};

// Applies one key event to the line and returns the UTF-8 echo to write
// at the cursor.
std::string TypeKey(KeyedLine& keyed, const KeyEvent& key);

// Whether this key event cancels the prompt: Ctrl+C (the character 3, or
// C with Ctrl held) or Ctrl+Break, pressed.
bool CancelsPrompt(const KeyEvent& key);

// Whether this key event ends the wait at the end of the run: a press of
// any key but a lone modifier or lock key.
bool EndsKeyWait(const KeyEvent& key);

}  // namespace talvor

#endif  // TALVOR_CORE_CONSOLE_KEYS_H_
