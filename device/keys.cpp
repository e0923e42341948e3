/*
 * Turns a key press and its modifiers into the character code or scan code that an InputEvent
 * carries, and finds the key and modifiers that type a given character. The first direction reads
 * a table built at compile time, with a row per PcKey and a column per shift state. The second
 * searches by character and shares only the shifted digits with the table. Both compute keys by
 * adding offsets to a PcKey, so the letters, the digits from 0, F1 to F10 and the punctuation from
 * Minus must each stay consecutive in that enum.
 */
#include "device/keys.h"

#include <array>

namespace {

// One entry per combination: 0 for none, else a character code or a scan code, told apart by tag.
constexpr uint16_t CharTag = 0x100, ScanTag = 0x200;
// The tag sits above the low byte, so code must fit in 8 bits; a tagged entry is never equal to
// None.
constexpr uint16_t Ch(char32_t code) {
  return static_cast<uint16_t>(CharTag | code);
}
constexpr uint16_t Sc(unsigned scan) {
  return static_cast<uint16_t>(ScanTag | scan);
}
constexpr uint16_t None = 0;

struct Codes {
  uint16_t Plain, Shift, Ctrl, Alt;
};

constexpr std::size_t KeyCount = static_cast<std::size_t>(PcKey::Count);

// Alt+letter gives the letter key's scan code, which follows the keyboard's rows, not the alphabet.
constexpr uint8_t LetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
// Indexed by the digit on the key, so 0 comes first: ShiftedDigit[2] is '@'.
constexpr char ShiftedDigit[10] = {')', '!', '@', '#', '$', '%', '^', '&', '*', '('};

// Rows start zeroed, so a key that is given no codes here reads as None in every shift state.
constexpr std::array<Codes, KeyCount> BuildTable() {
  std::array<Codes, KeyCount> t{};
  auto at = [&t](PcKey key) -> Codes& { return t[static_cast<std::size_t>(key)]; };
  // Ctrl+letter counts from 1: C has i = 2, so Ctrl+C is character 3.
  for (unsigned i = 0; i < 26; ++i)
    t[static_cast<std::size_t>(PcKey::A) + i] = {Ch('a' + i), Ch('A' + i), Ch(1 + i),
                                                 Sc(LetterScan[i])};
  for (unsigned i = 0; i < 10; ++i)  // Alt+1 .. Alt+9, then Alt+0, follow the row
    t[static_cast<std::size_t>(PcKey::Digit0) + i] = {
        Ch('0' + i), Ch(static_cast<char32_t>(ShiftedDigit[i])), None, Sc(i == 0 ? 129 : 119 + i)};
  // These two must follow the digit loop, which writes whole rows and would reset Ctrl to None.
  at(PcKey::Digit2).Ctrl = Sc(3);  // NUL: no character code on the PC either
  at(PcKey::Digit6).Ctrl = Ch(30);
  for (unsigned i = 0; i < 10; ++i)
    t[static_cast<std::size_t>(PcKey::F1) + i] = {Sc(59 + i), Sc(84 + i), Sc(94 + i), Sc(104 + i)};
  at(PcKey::F11) = {Sc(133), Sc(135), Sc(137), Sc(139)};
  at(PcKey::F12) = {Sc(134), Sc(136), Sc(138), Sc(140)};
  at(PcKey::Escape) = {Ch(27), Ch(27), Ch(27), Sc(1)};
  at(PcKey::Backspace) = {Ch(8), Ch(8), Ch(127), Sc(14)};
  at(PcKey::Tab) = {Ch(9), Sc(15), Sc(148), Sc(165)};
  at(PcKey::Enter) = {Ch(13), Ch(13), Ch(10), Sc(28)};
  at(PcKey::Space) = {Ch(' '), Ch(' '), Ch(' '), Ch(' ')};
  // The cursor keys: Shift alone changes nothing.
  at(PcKey::Insert) = {Sc(82), Sc(82), Sc(146), Sc(162)};
  at(PcKey::Delete) = {Sc(83), Sc(83), Sc(147), Sc(163)};
  at(PcKey::Home) = {Sc(71), Sc(71), Sc(119), Sc(151)};
  at(PcKey::End) = {Sc(79), Sc(79), Sc(117), Sc(159)};
  at(PcKey::PageUp) = {Sc(73), Sc(73), Sc(132), Sc(153)};
  at(PcKey::PageDown) = {Sc(81), Sc(81), Sc(118), Sc(161)};
  at(PcKey::Up) = {Sc(72), Sc(72), Sc(141), Sc(152)};
  at(PcKey::Down) = {Sc(80), Sc(80), Sc(145), Sc(160)};
  at(PcKey::Left) = {Sc(75), Sc(75), Sc(115), Sc(155)};
  at(PcKey::Right) = {Sc(77), Sc(77), Sc(116), Sc(157)};
  at(PcKey::Minus) = {Ch('-'), Ch('_'), Ch(31), Sc(130)};
  at(PcKey::Equals) = {Ch('='), Ch('+'), None, Sc(131)};
  at(PcKey::LeftBracket) = {Ch('['), Ch('{'), Ch(27), Sc(26)};
  at(PcKey::RightBracket) = {Ch(']'), Ch('}'), Ch(29), Sc(27)};
  at(PcKey::Semicolon) = {Ch(';'), Ch(':'), None, Sc(39)};
  at(PcKey::Apostrophe) = {Ch('\''), Ch('"'), None, Sc(40)};
  at(PcKey::Grave) = {Ch('`'), Ch('~'), None, Sc(41)};
  at(PcKey::Backslash) = {Ch('\\'), Ch('|'), Ch(28), Sc(43)};
  at(PcKey::Comma) = {Ch(','), Ch('<'), None, Sc(51)};
  at(PcKey::Period) = {Ch('.'), Ch('>'), None, Sc(52)};
  at(PcKey::Slash) = {Ch('/'), Ch('?'), None, Sc(53)};
  at(PcKey::KeypadEnter) = {Ch(13), Ch(13), Ch(10), Sc(166)};
  at(PcKey::KeypadSlash) = {Ch('/'), Ch('/'), Sc(149), Sc(164)};
  at(PcKey::KeypadStar) = {Ch('*'), Ch('*'), Sc(150), Sc(55)};
  at(PcKey::KeypadMinus) = {Ch('-'), Ch('-'), Sc(142), Sc(74)};
  at(PcKey::KeypadPlus) = {Ch('+'), Ch('+'), Sc(144), Sc(78)};
  return t;
}

constexpr std::array<Codes, KeyCount> Table = BuildTable();

// The main block's punctuation in one string per shift state, in PcKey order from Minus.
constexpr char32_t Punctuation[] = U"-=[];'`\\,./";
// Must match Punctuation position for position: the search below uses one index for both and stops
// at the end of Punctuation.
constexpr char32_t ShiftedPunctuation[] = U"_+{}:\"~|<>?";

}  // namespace

// One modifier decides, Alt before Ctrl before Shift: Ctrl+Shift+A gives 1, just as Ctrl+A does.
// When the result is false, event is left unchanged.
bool PcKeyCode(PcKey key, unsigned modifiers, InputEvent& event) {
  const auto index = static_cast<std::size_t>(key);
  if (index >= KeyCount) return false;
  const Codes& codes = Table[index];
  const uint16_t code = (modifiers & KeyAlt)     ? codes.Alt
                        : (modifiers & KeyCtrl)  ? codes.Ctrl
                        : (modifiers & KeyShift) ? codes.Shift
                                                 : codes.Plain;
  if (code == None) return false;
  event = {InputKind::Key, 0, 0};
  // The narrowing cast drops the tag, and the other field stays 0: Alt+A is stored as 0x21e and
  // gives Scan 30, Code 0.
  if (code & CharTag)
    event.Code = static_cast<uint8_t>(code);
  else
    event.Scan = static_cast<uint8_t>(code);
  return true;
}

// Gives main-block keys, never keypad ones: '*' is found at ShiftedDigit[8], so it becomes Digit8
// with KeyShift. Control characters and those beyond ASCII return false, with key and modifiers
// unchanged.
bool PcKeyForCharacter(char32_t character, PcKey& key, unsigned& modifiers) {
  auto from = [&](PcKey first, char32_t offset, unsigned held) {
    key = static_cast<PcKey>(static_cast<unsigned>(first) + offset);
    modifiers = held;
    return true;
  };
  if (character >= 'a' && character <= 'z') return from(PcKey::A, character - 'a', 0);
  if (character >= 'A' && character <= 'Z') return from(PcKey::A, character - 'A', KeyShift);
  if (character >= '0' && character <= '9') return from(PcKey::Digit0, character - '0', 0);
  if (character == ' ') return from(PcKey::Space, 0, 0);
  for (unsigned i = 0; i < 10; ++i)
    if (character == static_cast<char32_t>(ShiftedDigit[i]))
      return from(PcKey::Digit0, i, KeyShift);
  for (unsigned i = 0; Punctuation[i] != 0; ++i) {
    if (character == Punctuation[i]) return from(PcKey::Minus, i, 0);
    if (character == ShiftedPunctuation[i]) return from(PcKey::Minus, i, KeyShift);
  }
  return false;
}
