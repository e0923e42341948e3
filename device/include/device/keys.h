// The PC keyboard's codes as data: for every key, what it gives plain and with Shift, Ctrl or Alt
// held (a character code, or 0 followed by a scan code). A device maps its own key names to these
// keys with a small array and asks the table for the code, so every device gives the same codes.
#pragma once

#include <cstdint>

#include "device/device.h"

// clang-format off
enum class PcKey : uint8_t {
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Escape, Backspace, Tab, Enter, Space,
  Insert, Delete, Home, End, PageUp, PageDown, Up, Down, Left, Right,
  // The punctuation keys of the main block, named by their unshifted character (US layout).
  Minus, Equals, LeftBracket, RightBracket, Semicolon, Apostrophe, Grave, Backslash, Comma,
  Period, Slash,
  // The keypad keys that are not also cursor keys (those are the cursor keys without Num Lock).
  KeypadEnter, KeypadSlash, KeypadStar, KeypadMinus, KeypadPlus,
  Count
};
// clang-format on

// Modifier bits. Held together, Alt wins over Ctrl and Ctrl over Shift, as on the PC.
constexpr unsigned KeyShift = 1, KeyCtrl = 2, KeyAlt = 4;

// The PC's code for key with modifiers held: a key event with a character code, or with Code 0
// and the scan code. False when that combination gives no code at all (Ctrl+1, Ctrl+comma).
bool PcKeyCode(PcKey key, unsigned modifiers, InputEvent& event);

// The key (and Shift) that types an ASCII character on a US keyboard: letters, digits,
// punctuation and space. False for anything else.
bool PcKeyForCharacter(char32_t character, PcKey& key, unsigned& modifiers);
