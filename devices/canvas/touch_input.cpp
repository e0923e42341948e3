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

}  // namespace

std::u32string DecodeField(std::string_view text) {
  std::u32string characters;
  for (std::size_t at = 0; at < text.size();) {
    char32_t character = 0;
    characters += DecodeUtf8(text, at, character) ? character : U'\uFFFD';
  }
  return characters;
}

bool FieldChangeKeys(std::u32string_view before, std::u32string_view after,
                     std::vector<InputEvent>& keys) {
  // Only the common beginning is kept: the line input only ever adds and removes at the end, so
  // an edit in the middle retypes the rest.
  std::size_t same = 0;
  while (same < before.size() && same < after.size() && before[same] == after[same]) ++same;
  InputEvent backspace{};
  PcKeyCode(PcKey::Backspace, 0, backspace);
  for (std::size_t i = same; i < before.size(); ++i)
    if (TypedCharacter(before[i])) keys.push_back(backspace);
  bool lineEnd = false;
  for (std::size_t i = same; i < after.size(); ++i) {
    const char32_t character = after[i];
    // CR LF is one Enter, as in a paste.
    if (character == '\n' && i > same && after[i - 1] == '\r') continue;
    if (const std::optional<InputEvent> key = TypedCharacter(character)) keys.push_back(*key);
    lineEnd = lineEnd || character == '\r' || character == '\n';
  }
  return lineEnd;
}

bool FieldKeepsKey(const PageKey& key, bool fieldHoldsText) {
  const bool ctrlOrAlt = (key.Modifiers & (KeyCtrl | KeyAlt)) != 0;
  if (key.Key == "Backspace") return fieldHoldsText && !ctrlOrAlt;
  std::size_t at = 0;
  char32_t character = 0;
  const bool single = DecodeUtf8(key.Key, at, character) && at == key.Key.size();
  return single && ((key.Modifiers & PageAltGraph) != 0 || !ctrlOrAlt);
}

const PageKey* KeyRowKey(int index) {
  if (index < 0 || index >= static_cast<int>(std::size(KeyRow))) return nullptr;
  return &KeyRow[index];
}
