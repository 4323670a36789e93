// SPDX-License-Identifier: GPL-3.0-or-later
#include "talvor/core/console_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvor {
namespace {

// Feeds hand-built console key events to TypeKey, EndsKeyWait and CancelsPrompt and checks their
// answers. TypeKey is called once per event on one KeyedLine, which carries the line from key to
// key, while the strings it returns are joined into the echo. The other two functions judge a
// single event, so their tables pair an event with true or false.
constexpr uint16_t kBack = 0x08, kEnter = 0x0D, kAlt = 0x12, kEscape = 0x1B,
                   kLeft = 0x25, kF1 = 0x70;
// Bits of the control key state. AltGr arrives as right Alt with left Ctrl, 0x1 | 0x8 = 0x9, so a
// set Ctrl bit alone does not mark a shortcut.
constexpr uint32_t kLeftAlt = 0x2, kRightAlt = 0x1, kLeftCtrl = 0x8;

// A lower-case letter gets its upper-case code as virtual key: 'a' (97) gives 97 - 32 = 65, 'A'.
// Other characters serve as their own key code. The repeat count keeps its default.
KeyEvent Char(char16_t c, uint32_t control_keys = 0) {
  return KeyEvent{true,
                  static_cast<uint16_t>(c >= 'a' && c <= 'z' ? c - 32 : c), c,
                  control_keys};
}
KeyEvent Key(uint16_t virtual_key, char16_t c = 0, uint32_t control = 0) {
  return KeyEvent{true, virtual_key, c, control};
}
// Works on a copy and keeps the character, which the Alt code case needs: there it is the release
// that carries it.
KeyEvent Release(KeyEvent key) {
  key.down = false;
  return key;
}
std::vector<KeyEvent> Typed(std::u16string_view text) {
  std::vector<KeyEvent> keys;
  for (char16_t c : text) keys.push_back(Char(c));
  return keys;
}
std::vector<KeyEvent> Join(std::vector<std::vector<KeyEvent>> parts) {
  std::vector<KeyEvent> keys;
  for (const auto& part : parts)
    keys.insert(keys.end(), part.begin(), part.end());
  return keys;
}

struct KeysCase {
  std::string name;
  std::vector<KeyEvent> keys;
  std::string shown;  // UTF-8
  // Everything returned over the run, erasures included: a character typed and erased still leaves
  // itself and "\b \b" here, but nothing in shown.
  std::string echo;
  bool done = true;
};

void PrintTo(const KeysCase& c, std::ostream* os) { *os << c.name; }

class TypeKeyTest : public testing::TestWithParam<KeysCase> {};

TEST_P(TypeKeyTest, YieldsTheLineShownOnScreen) {
  const KeysCase& c = GetParam();
  KeyedLine keyed;
  std::string echo;
  for (const KeyEvent& key : c.keys) echo += TypeKey(keyed, key);
  EXPECT_EQ(keyed.line.shown, c.shown);
  EXPECT_EQ(echo, c.echo);
  EXPECT_EQ(keyed.line.done, c.done);
}

// Ctrl+H and Ctrl+J carry the characters 0x08 and 0x0A, yet must neither erase nor end the line.
// 0xD83D and 0xDE00 join to 0x10000 + (0x3D << 10) + 0x200 = U+1F600, four bytes in UTF-8; the
// second 0xDE00 and the 0xD83D before 'a' have no partner and vanish. Three 'a' less two
// backspaces leave one, and without Enter the line is not done.
INSTANTIATE_TEST_SUITE_P(
    Keys, TypeKeyTest,
    testing::Values(
        KeysCase{"Plain", Join({Typed(u"PI4 TEST"), {Key(kEnter, '\r')}}),
                 "PI4 TEST", "PI4 TEST\r\n"},
        KeysCase{"Backspace",
                 Join({Typed(u"PI4 TESX"),
                       {Key(kBack, '\b')},
                       Typed(u"T"),
                       {Key(kEnter, '\r')}}),
                 "PI4 TEST", "PI4 TESX\b \bT\r\n"},
        KeysCase{"BackspaceOnEmptyLine",
                 {Key(kBack, '\b'), Char('A'), Key(kEnter, '\r')},
                 "A",
                 "A\r\n"},
        // Escape must not swallow the key after it, as it would in a
        // terminal's byte stream.
        KeysCase{
            "OtherKeysIgnored",
            {Key(kEscape, 0x1B), Char('O'), Key(kLeft), Key(kF1),
             Key('C', 0x03, kLeftCtrl), Key('H', 0x08, kLeftCtrl),
             Key('J', 0x0A, kLeftCtrl), Key('\t', '\t'), Release(Char('X')),
             Char('x', kLeftAlt), Char('K'), Key(kEnter, '\r')},
            "OK",
            "OK\r\n"},
        KeysCase{"AltGrYieldsItsCharacter",
                 {Char('@', kRightAlt | kLeftCtrl), Key(kEnter, '\r')},
                 "@",
                 "@\r\n"},
        KeysCase{"AltCodeArrivesWithAltRelease",
                 {Key(0x60, 0, kLeftAlt), Release(Key(kAlt, u'\u00e9')),
                  Key(kEnter, '\r')},
                 "\xC3\xA9",
                 "\xC3\xA9\r\n"},
        KeysCase{"SurrogatePairIsOneCharacter",
                 {Char(0xD83D), Char(0xDE00), Char(0xDE00), Char(0xD83D),
                  Char('a'), Key(kEnter, '\r')},
                 "\xF0\x9F\x98\x80"
                 "a",
                 "\xF0\x9F\x98\x80"
                 "a\r\n"},
        KeysCase{
            "RepeatCountTypesAgain",
            {KeyEvent{true, 'A', 'a', 0, 3}, KeyEvent{true, kBack, '\b', 0, 2}},
            "a",
            "aaa\b \b\b \b",
            false},
        KeysCase{"KeysAfterEnterIgnored",
                 {Char('a'), KeyEvent{true, kEnter, '\r', 0, 2}, Char('b')},
                 "a",
                 "a\r\n"}),
    [](const auto& info) { return info.param.name; });

// One event asks for more characters than fit, so the limit has to hold within a repeat count and
// not just between events.
TEST(TypeKeyTest, TakesAtMostTenThousandCharacters) {
  KeyedLine keyed;
  TypeKey(keyed, KeyEvent{true, 'A', 'a', 0, 10005});
  EXPECT_EQ(keyed.line.text, std::string(MaxLineLength, 'a'));
}

class EndsKeyWaitTest
    : public testing::TestWithParam<std::pair<KeyEvent, bool>> {};

TEST_P(EndsKeyWaitTest, OnlyARealKeyPressEndsTheWait) {
  EXPECT_EQ(EndsKeyWait(GetParam().first), GetParam().second)
      << "virtual key " << GetParam().first.virtual_key;
}

// A press counts even without a character, as F1 shows. Shift, Ctrl, Alt and the lock keys do not
// count, nor do the separate left and right modifier codes, tested at both ends, 0xA0 and 0xA5.
INSTANTIATE_TEST_SUITE_P(
    Keys, EndsKeyWaitTest,
    testing::Values(std::pair{Char('a'), true}, std::pair{Key(kEnter), true},
                    std::pair{Key(kEscape), true}, std::pair{Key(kF1), true},
                    std::pair{Key(' ', ' '), true},
                    std::pair{Key(0x5B), true},  // Windows key
                    std::pair{Release(Char('a')), false},
                    std::pair{Key(0x10), false}, std::pair{Key(0x11), false},
                    std::pair{Key(0x12), false}, std::pair{Key(0x14), false},
                    std::pair{Key(0x90), false}, std::pair{Key(0x91), false},
                    std::pair{Key(0xA0), false}, std::pair{Key(0xA5), false}));

class CancelsPromptTest
    : public testing::TestWithParam<std::pair<KeyEvent, bool>> {};

// Ctrl+C cancels the prompt as on POSIX, however the console reports it;
// Esc, Ctrl+Z and AltGr+C (Ctrl and Alt) do not.
TEST_P(CancelsPromptTest, OnlyCtrlCAndCtrlBreakCancel) {
  EXPECT_EQ(CancelsPrompt(GetParam().first), GetParam().second)
      << "virtual key " << GetParam().first.virtual_key;
}

// Ctrl+C counts with the character 0x03 or with none, and with either Ctrl bit, 0x8 or 0x4;
// virtual key 0x03 is Ctrl+Break. The same key released, C without Ctrl, and Ctrl with Alt (0x8 |
// 0x2) must all give false.
INSTANTIATE_TEST_SUITE_P(
    Keys, CancelsPromptTest,
    testing::Values(std::pair{KeyEvent{true, 'C', 0x03, 0x8, 1}, true},
                    std::pair{KeyEvent{true, 'C', 0, 0x4, 1}, true},
                    std::pair{KeyEvent{true, 0x03, 0, 0x8, 1}, true},
                    std::pair{KeyEvent{false, 'C', 0x03, 0x8, 1}, false},
                    std::pair{KeyEvent{true, 'C', 'c', 0, 1}, false},
                    std::pair{KeyEvent{true, 'C', 0, 0x8 | 0x2, 1}, false},
                    std::pair{Key(kEscape), false},
                    std::pair{KeyEvent{true, 'Z', 0x1A, 0x8, 1}, false}));

}  // namespace
}  // namespace talvor
