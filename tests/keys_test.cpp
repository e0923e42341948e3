/*
 * Checks the key table in both directions. One way, a key and its modifiers become text through
 * Code, so a single string comparison covers a character, a scan code or a refusal. The other way,
 * a character is looked up for its key and modifiers, and that pair goes back through Code to show
 * that the two lookups agree.
 */
#include "device/keys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "97" for a character code, "0:45" for a scan code, "-" for no code.
std::string Code(PcKey key, unsigned modifiers) {
  InputEvent event;
  if (!PcKeyCode(key, modifiers, event)) return "-";
  // A zero character code marks a key known only by its scan code, so Ctrl+2 reads "0:3" and
  // cannot be confused with character 3.
  if (event.Code == 0) return "0:" + std::to_string(event.Scan);
  return std::to_string(event.Code);
}

TEST(KeyTable, CodesAsThePcGivesThem) {
  struct Case {
    PcKey Key;
    const char *Plain, *Shift, *Ctrl, *Alt;
  };
  // Different keys may share a code: Ctrl+M gives 13 like Enter, and Ctrl+LeftBracket gives 27
  // like Escape.
  const Case cases[] = {
      {PcKey::A, "97", "65", "1", "0:30"},
      {PcKey::Q, "113", "81", "17", "0:16"},
      {PcKey::X, "120", "88", "24", "0:45"},
      {PcKey::Z, "122", "90", "26", "0:44"},
      {PcKey::M, "109", "77", "13", "0:50"},
      {PcKey::Digit1, "49", "33", "-", "0:120"},
      {PcKey::Digit9, "57", "40", "-", "0:128"},
      {PcKey::Digit0, "48", "41", "-", "0:129"},
      {PcKey::Digit2, "50", "64", "0:3", "0:121"},
      {PcKey::Digit6, "54", "94", "30", "0:125"},
      {PcKey::F1, "0:59", "0:84", "0:94", "0:104"},
      {PcKey::F10, "0:68", "0:93", "0:103", "0:113"},
      {PcKey::F11, "0:133", "0:135", "0:137", "0:139"},
      {PcKey::F12, "0:134", "0:136", "0:138", "0:140"},
      {PcKey::Escape, "27", "27", "27", "0:1"},
      {PcKey::Backspace, "8", "8", "127", "0:14"},
      {PcKey::Tab, "9", "0:15", "0:148", "0:165"},
      {PcKey::Enter, "13", "13", "10", "0:28"},
      {PcKey::KeypadEnter, "13", "13", "10", "0:166"},
      {PcKey::Space, "32", "32", "32", "32"},
      {PcKey::Up, "0:72", "0:72", "0:141", "0:152"},
      {PcKey::Down, "0:80", "0:80", "0:145", "0:160"},
      {PcKey::Left, "0:75", "0:75", "0:115", "0:155"},
      {PcKey::Right, "0:77", "0:77", "0:116", "0:157"},
      {PcKey::Home, "0:71", "0:71", "0:119", "0:151"},
      {PcKey::End, "0:79", "0:79", "0:117", "0:159"},
      {PcKey::PageUp, "0:73", "0:73", "0:132", "0:153"},
      {PcKey::PageDown, "0:81", "0:81", "0:118", "0:161"},
      {PcKey::Insert, "0:82", "0:82", "0:146", "0:162"},
      {PcKey::Delete, "0:83", "0:83", "0:147", "0:163"},
      {PcKey::Minus, "45", "95", "31", "0:130"},
      {PcKey::Equals, "61", "43", "-", "0:131"},
      {PcKey::LeftBracket, "91", "123", "27", "0:26"},
      {PcKey::Backslash, "92", "124", "28", "0:43"},
      {PcKey::Period, "46", "62", "-", "0:52"},
      {PcKey::KeypadMinus, "45", "45", "0:142", "0:74"},
      {PcKey::KeypadStar, "42", "42", "0:150", "0:55"},
  };
  for (const Case& c : cases) {
    // The number labels a failure, as the compared strings do not tell which key was tried.
    const int key = static_cast<int>(c.Key);
    EXPECT_EQ(Code(c.Key, 0), c.Plain) << key;
    EXPECT_EQ(Code(c.Key, KeyShift), c.Shift) << key;
    EXPECT_EQ(Code(c.Key, KeyCtrl), c.Ctrl) << key;
    EXPECT_EQ(Code(c.Key, KeyAlt), c.Alt) << key;
  }
}

TEST(KeyTable, AltWinsOverCtrlAndCtrlOverShift) {
  EXPECT_EQ(Code(PcKey::X, KeyAlt | KeyCtrl | KeyShift), "0:45");
  EXPECT_EQ(Code(PcKey::Up, KeyCtrl | KeyShift), "0:141");
  // Ctrl+Shift+A must give 1, as Ctrl alone does, and not the 65 of Shift.
  EXPECT_EQ(Code(PcKey::A, KeyCtrl | KeyShift), "1");
  EXPECT_EQ(Code(PcKey::Count, 0), "-");
}

// Every printable ASCII character comes from exactly the key that gives it back.
TEST(KeyTable, EveryAsciiCharacterHasTheKeyThatTypesIt) {
  for (char32_t c = 32; c < 127; ++c) {
    PcKey key{};
    unsigned modifiers = 0;
    // An assertion, because after a failed lookup the key and modifiers would not be worth
    // encoding.
    ASSERT_TRUE(PcKeyForCharacter(c, key, modifiers)) << static_cast<int>(c);
    EXPECT_EQ(Code(key, modifiers), std::to_string(c));
  }
  // Enter, Escape and Ctrl+Backspace produce 13, 27 and 127, yet the reverse lookup refuses these
  // control characters, as it does characters beyond ASCII.
  for (char32_t c : {U'\0', U'\r', U'\x1b', U'\x7f', U'é', U'€'}) {
    PcKey key{};
    unsigned modifiers = 0;
    EXPECT_FALSE(PcKeyForCharacter(c, key, modifiers)) << static_cast<int>(c);
  }
}

}  // namespace
