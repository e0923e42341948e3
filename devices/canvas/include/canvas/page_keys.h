// The page's keyboard and typed text as the program's keys: a keydown event's KeyboardEvent.key
// and .code through the PC's key table (device/keys.h), and characters through TypedTextCode.
#pragma once

#include <optional>
#include <string_view>

#include "device/device.h"
#include "device/keys.h"

// Modifier bits of a keydown event beyond KeyShift, KeyCtrl and KeyAlt.
constexpr unsigned PageMeta = 8;        // Cmd, or the Windows key
constexpr unsigned PageAltGraph = 16;   // AltGr: the layout's third level, not Alt
constexpr unsigned PageComposing = 32;  // an input method is composing: its key is not ours
constexpr unsigned PageInField = 64;    // typed into the on-screen keyboard's field

// What a keydown event says about its key.
struct PageKey {
  std::string_view Key;   // KeyboardEvent.key (UTF-8): the character it types ("a", "é") or a name
  std::string_view Code;  // KeyboardEvent.code: the key's place on the keyboard ("KeyA")
  unsigned Modifiers = 0;
};

// Whether the key is the program's (false: a shortcut the browser keeps, a modifier alone, a dead
// key or one the PC does not have); if it is, what it gives, if anything.
bool TranslatePageKey(const PageKey& key, std::optional<InputEvent>& event);

// The character the key types as text (what the layout types, AltGr's third level too), or 0: a
// key named instead ("Enter", "Dead"), or a character with Ctrl or Alt, which is a key of its own.
char32_t TextTypedBy(const PageKey& key);

// A typed character as the program's key: Enter for CR and LF, TypedTextCode's codes, and a space
// for a tab (pasted from a spreadsheet's row, where it separates the numbers: the line input drops
// the Tab key, and 1<tab>2 would be 12); nothing for characters the program cannot show.
std::optional<InputEvent> TypedCharacter(char32_t character);
