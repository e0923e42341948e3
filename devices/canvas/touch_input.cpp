#include "canvas/touch_input.h"

#include <cstddef>
#include <iterator>
#include <optional>

#include "device/keys.h"
#include "device/utf8.h"

namespace {

// The keys of the key row, as a physical keyboard's keydown events name them.
constexpr PageKey KeyRow[] = {
    {"Enter", "Enter", 0},  {"Backspace", "Backspace", 0}, {"Escape", "Escape", 0},
    {"f", "KeyF", KeyCtrl}, {"d", "KeyD", KeyCtrl},
};

// The character at text[at] (moving at past it); U+FFFD for a malformed sequence.
char32_t NextCharacter(std::string_view text, std::size_t& at) {
  char32_t character = 0;
  return DecodeUtf8(text, at, character) ? character : U'\uFFFD';
}

}  // namespace

bool FieldChangeKeys(std::string_view before, std::string_view after, InputSink& keys) {
  // Only the common beginning is kept: the line input only ever adds and removes at the end, so
  // an edit in the middle retypes the rest.
  std::size_t was = 0, is = 0;
  while (was < before.size() && is < after.size()) {
    std::size_t nextWas = was, nextIs = is;
    if (NextCharacter(before, nextWas) != NextCharacter(after, nextIs)) break;
    was = nextWas;
    is = nextIs;
  }
  InputEvent backspace{};
  PcKeyCode(PcKey::Backspace, 0, backspace);
  while (was < before.size())
    if (TypedCharacter(NextCharacter(before, was))) keys.Deliver(backspace);
  bool lineEnd = false;
  for (char32_t previous = 0; is < after.size();) {
    const char32_t character = NextCharacter(after, is);
    // CR LF is one Enter, as in a paste.
    if (!(character == '\n' && previous == '\r'))
      if (const std::optional<InputEvent> key = TypedCharacter(character)) keys.Deliver(*key);
    lineEnd = lineEnd || character == '\r' || character == '\n';
    previous = character;
  }
  return lineEnd;
}

bool FieldKeepsKey(const PageKey& key, bool fieldHoldsText) {
  if (key.Key == "Backspace") return fieldHoldsText && (key.Modifiers & (KeyCtrl | KeyAlt)) == 0;
  return TextTypedBy(key) != 0;
}

const PageKey* KeyRowKey(int index) {
  if (index < 0 || index >= static_cast<int>(std::size(KeyRow))) return nullptr;
  return &KeyRow[index];
}
