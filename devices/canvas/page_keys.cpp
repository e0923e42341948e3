#include "canvas/page_keys.h"

#include <cstddef>

#include "device/utf8.h"

namespace {

// KeyboardEvent.code names (the key's place on the keyboard) for the PC's keys. The keypad's digit
// keys without Num Lock are the cursor keys printed on them; with it they type their digits.
struct KeyName {
  const char* Code;
  PcKey Key;
};
constexpr KeyName KeyNames[] = {
    {"KeyA", PcKey::A},
    {"KeyB", PcKey::B},
    {"KeyC", PcKey::C},
    {"KeyD", PcKey::D},
    {"KeyE", PcKey::E},
    {"KeyF", PcKey::F},
    {"KeyG", PcKey::G},
    {"KeyH", PcKey::H},
    {"KeyI", PcKey::I},
    {"KeyJ", PcKey::J},
    {"KeyK", PcKey::K},
    {"KeyL", PcKey::L},
    {"KeyM", PcKey::M},
    {"KeyN", PcKey::N},
    {"KeyO", PcKey::O},
    {"KeyP", PcKey::P},
    {"KeyQ", PcKey::Q},
    {"KeyR", PcKey::R},
    {"KeyS", PcKey::S},
    {"KeyT", PcKey::T},
    {"KeyU", PcKey::U},
    {"KeyV", PcKey::V},
    {"KeyW", PcKey::W},
    {"KeyX", PcKey::X},
    {"KeyY", PcKey::Y},
    {"KeyZ", PcKey::Z},
    {"Digit0", PcKey::Digit0},
    {"Digit1", PcKey::Digit1},
    {"Digit2", PcKey::Digit2},
    {"Digit3", PcKey::Digit3},
    {"Digit4", PcKey::Digit4},
    {"Digit5", PcKey::Digit5},
    {"Digit6", PcKey::Digit6},
    {"Digit7", PcKey::Digit7},
    {"Digit8", PcKey::Digit8},
    {"Digit9", PcKey::Digit9},
    {"F1", PcKey::F1},
    {"F2", PcKey::F2},
    {"F3", PcKey::F3},
    {"F4", PcKey::F4},
    {"F5", PcKey::F5},
    {"F6", PcKey::F6},
    {"F7", PcKey::F7},
    {"F8", PcKey::F8},
    {"F9", PcKey::F9},
    {"F10", PcKey::F10},
    {"F11", PcKey::F11},
    {"F12", PcKey::F12},
    {"Escape", PcKey::Escape},
    {"Backspace", PcKey::Backspace},
    {"Tab", PcKey::Tab},
    {"Enter", PcKey::Enter},
    {"Space", PcKey::Space},
    {"Insert", PcKey::Insert},
    {"Delete", PcKey::Delete},
    {"Home", PcKey::Home},
    {"End", PcKey::End},
    {"PageUp", PcKey::PageUp},
    {"PageDown", PcKey::PageDown},
    {"ArrowUp", PcKey::Up},
    {"ArrowDown", PcKey::Down},
    {"ArrowLeft", PcKey::Left},
    {"ArrowRight", PcKey::Right},
    {"Minus", PcKey::Minus},
    {"Equal", PcKey::Equals},
    {"BracketLeft", PcKey::LeftBracket},
    {"BracketRight", PcKey::RightBracket},
    {"Semicolon", PcKey::Semicolon},
    {"Quote", PcKey::Apostrophe},
    {"Backquote", PcKey::Grave},
    {"Backslash", PcKey::Backslash},
    {"Comma", PcKey::Comma},
    {"Period", PcKey::Period},
    {"Slash", PcKey::Slash},
    {"NumpadEnter", PcKey::KeypadEnter},
    {"NumpadDivide", PcKey::KeypadSlash},
    {"NumpadMultiply", PcKey::KeypadStar},
    {"NumpadSubtract", PcKey::KeypadMinus},
    {"NumpadAdd", PcKey::KeypadPlus},
    {"Numpad7", PcKey::Home},
    {"Numpad8", PcKey::Up},
    {"Numpad9", PcKey::PageUp},
    {"Numpad4", PcKey::Left},
    {"Numpad6", PcKey::Right},
    {"Numpad1", PcKey::End},
    {"Numpad2", PcKey::Down},
    {"Numpad3", PcKey::PageDown},
    {"Numpad0", PcKey::Insert},
    {"NumpadDecimal", PcKey::Delete},
};

const PcKey* KeyAt(std::string_view code) {
  for (const KeyName& name : KeyNames)
    if (name.Code == code) return &name.Key;
  return nullptr;
}

// The one character key types, or 0 when it names a key instead ("Enter", "Dead").
char32_t SingleCharacter(std::string_view key) {
  std::size_t at = 0;
  char32_t character = 0;
  if (!DecodeUtf8(key, at, character) || at != key.size()) return 0;
  return character;
}

// Shortcuts the program has no use for stay the browser's: reload, tabs, windows, zoom, history,
// developer tools, paste (it arrives as a paste event) and anything with Cmd. Tab too, with any
// modifier: it moves the focus from the picture to the page's controls and back, so that the
// keyboard is never trapped in the picture (a tab in pasted text still types one). A key (a letter
// in lower case) with the modifiers it needs held and those it needs not held.
struct Shortcut {
  const char* Key;
  uint8_t Held, NotHeld;
};
constexpr uint8_t Ctrl = KeyCtrl, Shift = KeyShift, Alt = KeyAlt;
constexpr Shortcut BrowserShortcuts[] = {
    {"F5", 0, 0},
    {"F11", 0, 0},
    {"F12", 0, 0},
    {"Tab", 0, 0},
    {"v", Ctrl, Alt},
    {"r", Ctrl, Alt},
    {"w", Ctrl, Alt},
    {"t", Ctrl, Alt},
    {"n", Ctrl, Alt},
    {"q", Ctrl, Alt},
    {"l", Ctrl, Alt},
    {"p", Ctrl, Alt},
    {"i", Ctrl | Shift, Alt},
    {"j", Ctrl | Shift, Alt},
    {"PageUp", Ctrl, Alt},
    {"PageDown", Ctrl, Alt},
    {"+", Ctrl, Alt},
    {"-", Ctrl, Alt},
    {"=", Ctrl, Alt},
    {"0", Ctrl, Alt},
    {"Insert", Ctrl | Shift, Alt},
    {"Insert", Shift, Ctrl},
    {"ArrowLeft", Alt, Ctrl},
    {"ArrowRight", Alt, Ctrl},
    {"Home", Alt, Ctrl},
    {"F4", Alt, Ctrl},
};

bool LeftToBrowser(const PageKey& key) {
  if ((key.Modifiers & PageMeta) != 0) return true;
  std::string_view name = key.Key;
  char letter[2] = {};
  if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') {
    letter[0] = static_cast<char>(name[0] - 'A' + 'a');
    name = {letter, 1};
  }
  for (const Shortcut& s : BrowserShortcuts)
    if ((key.Modifiers & s.Held) == s.Held && (key.Modifiers & s.NotHeld) == 0 && name == s.Key)
      return true;
  return false;
}

}  // namespace

char32_t TextTypedBy(const PageKey& key) {
  const bool ctrlOrAlt = (key.Modifiers & (KeyCtrl | KeyAlt)) != 0;
  return (key.Modifiers & PageAltGraph) != 0 || !ctrlOrAlt ? SingleCharacter(key.Key) : 0;
}

std::optional<InputEvent> TypedCharacter(char32_t character) {
  if (character == '\r' || character == '\n') return InputEvent{InputKind::Key, 13, 0};
  if (character == '\t') return InputEvent{InputKind::Key, ' ', 0};
  uint8_t code = 0;
  if (TypedTextCode(character, code)) return InputEvent{InputKind::Key, code, 0};
  return std::nullopt;
}

bool TranslatePageKey(const PageKey& key, std::optional<InputEvent>& event) {
  event.reset();
  if ((key.Modifiers & PageComposing) != 0 || LeftToBrowser(key)) return false;
  const unsigned modifiers = key.Modifiers & (KeyShift | KeyCtrl | KeyAlt);
  if (key.Code == "Pause" || key.Key == "Pause" || key.Key == "Cancel") {
    // Ctrl+Break comes as Ctrl+Pause (or as the key Cancel); Pause alone does nothing.
    if ((modifiers & KeyCtrl) != 0) event = InputEvent{InputKind::Break, 0, 0};
    return true;
  }
  if (const char32_t typed = TextTypedBy(key)) {
    event = TypedCharacter(typed);
    return true;
  }
  const char32_t character = SingleCharacter(key.Key);
  // On-screen keyboards send their Enter and Backspace without a place on the keyboard: a key
  // named as the place that has it (Enter, Backspace, Escape, Tab, the cursor and function keys).
  const PcKey* placed = KeyAt(key.Code);
  if (placed == nullptr && character == 0) placed = KeyAt(key.Key);
  if (placed == nullptr && character == 0) return false;
  // With Ctrl or Alt the layout's character names the key (Ctrl+A is A wherever the layout puts
  // it); otherwise, and for keys without one, its place on the keyboard does.
  PcKey pc{};
  unsigned shift = 0;
  bool known = character != 0 && PcKeyForCharacter(character, pc, shift);
  if (!known && placed != nullptr) {
    pc = *placed;
    shift = 0;
    known = true;
  }
  InputEvent code;
  if (known && PcKeyCode(pc, modifiers | shift, code)) event = code;
  return true;
}
