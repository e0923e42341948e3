#include "runtime/line_editor.h"

#include <algorithm>

namespace {

constexpr uint8_t CtrlA = 1, CtrlD = 4, CtrlF = 6, Backspace = 8, Enter = 13, CtrlS = 19,
                  Escape = 27;

void Store(LineEditor& editor, uint8_t code, std::string& echo) {
  if (editor.Length >= LineMaxLength) return;
  editor.Line[static_cast<std::size_t>(editor.Length++)] = code;
  editor.LongestThisLine = std::max(editor.LongestThisLine, editor.Length);
  echo.push_back(static_cast<char>(code));
}

void EraseOne(LineEditor& editor, std::string& echo) {
  if (editor.Length == 0) return;
  --editor.Length;
  echo += "\b \b";
}

// Copies from the template at the current position: one character, or all that remain.
void CopyBack(LineEditor& editor, bool rest, std::string& echo) {
  do {
    if (editor.Length >= editor.TemplateLength || editor.Length >= LineMaxLength) return;
    Store(editor, editor.Template[static_cast<std::size_t>(editor.Length)], echo);
  } while (rest);
}

}  // namespace

void BeginLine(LineEditor& editor) {
  editor.Length = 0;
  editor.LongestThisLine = 0;
}

bool FeedLineEditor(LineEditor& editor, uint8_t code, std::string& echo) {
  switch (code) {
    case Backspace:
    case CtrlS:
      EraseOne(editor, echo);
      return false;
    case Escape:
    case CtrlA:
      while (editor.Length > 0) EraseOne(editor, echo);
      return false;
    case CtrlD:
      CopyBack(editor, false, echo);
      return false;
    case CtrlF:
      CopyBack(editor, true, echo);
      return false;
    case Enter:
      echo += "\r\n";
      // What was typed on this line, erased characters included, is the next line's template.
      editor.Template = editor.Line;
      editor.TemplateLength = editor.LongestThisLine;
      return true;
    default:
      if (code >= 32) Store(editor, code, echo);
      return false;  // Ctrl-Z and the other control codes are ignored
  }
}
