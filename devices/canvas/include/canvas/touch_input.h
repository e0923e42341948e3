// What a touch screen gives the program: the on-screen keyboard's text and the page's row of the
// keys a phone's keyboard lacks, as the same key codes a physical keyboard gives.
#pragma once

#include <string_view>

#include "canvas/page_keys.h"
#include "device/device.h"

// An on-screen keyboard types into an editable field of the page, and what it sends is seldom a
// key: text inserted, a word composed and then committed, a word replaced, a deletion. The field's
// text before and after such a change is all that can be trusted: the keys that turn one into the
// other are Backspace for each character taken away that reached the program, then the new
// characters (TypedCharacter's codes), so nothing is lost and a committed composition is not typed
// twice. True when a line end was among them (the field then starts again empty).
// Both texts are UTF-8; a malformed sequence is a character that never reached the program.
bool FieldChangeKeys(std::string_view before, std::string_view after, InputSink& keys);

// Whether a keydown in the field is the field's own: text it will insert, or a Backspace while it
// holds text (it deletes, and FieldChangeKeys sees the deletion). Every other key is taken as from
// a physical keyboard.
bool FieldKeepsKey(const PageKey& key, bool fieldHoldsText);

// The key row: Enter, Backspace, Esc (erase the line), Ctrl-F and Ctrl-D (the rest, or one
// character, of the previous line), in the page's order; nullptr past its end.
const PageKey* KeyRowKey(int index);
