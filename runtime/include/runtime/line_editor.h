// The keyboard line editor as a state machine: fed one key code at a time, it says what to echo
// and when the line is complete. It keeps the previous line as a template for copy-back.
#pragma once

#include <array>
#include <cstdint>
#include <string>

constexpr int LineMaxLength = 126;

struct LineEditor {
  std::array<uint8_t, LineMaxLength> Line{};
  int Length = 0;
  // The previous line, including characters typed and then erased on it.
  std::array<uint8_t, LineMaxLength> Template{};
  int TemplateLength = 0;
  int LongestThisLine = 0;
};

void BeginLine(LineEditor& editor);

// Feeds one character code (keys without one never reach the editor). Appends the echo to echo;
// returns true when the line is complete (Enter), its text then in Line[0..Length).
bool FeedLineEditor(LineEditor& editor, uint8_t code, std::string& echo);
