// Console, keyboard and clock services, shared by every device: the text screen model, the key
// queue, Ctrl-Break, the line input, delays and the time of day.
#include "runtime/console.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>

#include "device/device.h"
#include "device/utf8.h"
#include "process/output.h"
#include "runtime/line_editor.h"
#include "runtime/the_screen.h"

Screen TheScreen;

namespace {

std::deque<InputEvent> TypeAhead;
bool BreakMark = false;
int PendingScan = -1;  // the scan code ReadKeyCode owes after a 0
LineEditor Editor;

std::vector<std::string> LineStartTexts;
std::size_t NextLineStartText = 0;
// How many of the type-ahead's entries, from its front, come up to the last key of the text typed
// last: while any is left, the next text waits.
std::size_t TypedEntriesAhead = 0;

int64_t StartMs = 0;
int32_t StartTimeOfDay = 0;

uint64_t PresentedVersion = ~uint64_t{0};
int64_t LastPresentMs = 0;

std::function<void(const std::string&)> ServiceLog;

class QueueSink final : public InputSink {
 public:
  void Deliver(const InputEvent& event) override {
    if (event.Kind == InputKind::Break) {
      BreakMark = true;
    } else if (TypeAhead.size() < TypeAheadLimit) {
      TypeAhead.push_back(event);
    }
  }
};
QueueSink Sink;

void ScrollUp() {
  auto& cells = TheScreen.Cells;
  std::memmove(cells.data(), cells.data() + TextColumns, TextColumns * (TextRows - 1));
  std::memset(cells.data() + TextColumns * (TextRows - 1), ' ', TextColumns);
}

void NextRow() {
  if (++TheScreen.CursorRow == TextRows) {
    TheScreen.CursorRow = TextRows - 1;
    ScrollUp();
  }
}

void PutByte(uint8_t code) {
  switch (code) {
    case '\r':
      TheScreen.CursorColumn = 0;
      break;
    case '\n':
      NextRow();
      break;
    case '\b':
      if (TheScreen.CursorColumn > 0) --TheScreen.CursorColumn;
      break;
    case 7:
      TheDevice().Beep();
      break;
    default:
      TheScreen.Cells[static_cast<std::size_t>(TheScreen.CursorRow * TextColumns +
                                               TheScreen.CursorColumn)] = code;
      if (++TheScreen.CursorColumn == TextColumns) {
        TheScreen.CursorColumn = 0;
        NextRow();
      }
  }
}

// Writes to the text screen without looking at the Ctrl-Break mark.
void Output(std::string_view text) {
  if (text.empty()) return;
  for (char c : text) PutByte(static_cast<uint8_t>(c));
  MarkScreenChanged();
  TheDevice().TextWritten(text);
  PresentIfChanged(true);
}

InputEvent TakeKey() {
  const InputEvent key = TypeAhead.front();
  TypeAhead.pop_front();
  if (TypedEntriesAhead > 0) --TypedEntriesAhead;
  return key;
}

// At the start of a line: the next text for the user, once the one before is read. The limit of
// the type-ahead is for keys held down, not for these.
void TypeNextText() {
  if (TypedEntriesAhead > 0 || NextLineStartText >= LineStartTexts.size()) return;
  const std::string& text = LineStartTexts[NextLineStartText++];
  char32_t c = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (!DecodeUtf8(text, i, c)) continue;
    uint8_t code = 0;
    if (!TypedTextCode(c, code)) {
      // The control codes are keys too (CR is Enter); characters beyond Latin-1 have none.
      if (c == 0 || (c >= 0x20 && c != 0x7f)) continue;
      code = static_cast<uint8_t>(c);
    }
    TypeAhead.push_back({InputKind::Key, code, 0});
  }
  TypedEntriesAhead = TypeAhead.size();
}

[[noreturn]] void ActOnBreak() {
  TypeAhead.clear();
  TypedEntriesAhead = 0;
  PendingScan = -1;
  BreakMark = false;
  Output("^C\r\n");
  EndProgram(255);
}

// Blocks until a key or Ctrl-Break is waiting; the screen is shown first.
void WaitForInput() {
  PresentIfChanged(true);
  while (TypeAhead.empty() && !BreakMark) TheDevice().WaitInput(-1, Sink);
}

void Log(const std::string& call) {
  if (ServiceLog) ServiceLog(call);
}

}  // namespace

void StartConsole() {
  Device& device = TheDevice();
  TypeAhead.clear();
  BreakMark = false;
  PendingScan = -1;
  Editor = LineEditor{};
  NextLineStartText = 0;
  TypedEntriesAhead = 0;
  TheScreen = Screen{};
  TheScreen.Cells.fill(' ');
  PresentedVersion = ~uint64_t{0};
  StartMs = device.NowMs();
  LastPresentMs = StartMs;
  StartTimeOfDay = std::clamp(device.LocalTimeOfDay(), 0, HundredthsPerDay - 1);
}

void PresentIfChanged(bool now) {
  if (TheScreen.Version == PresentedVersion) return;
  Device& device = TheDevice();
  int64_t t = device.NowMs();
  if (!now && t - LastPresentMs < device.FrameIntervalMs()) return;
  PresentedVersion = TheScreen.Version;
  LastPresentMs = t;
  device.Present(TheScreen);
}

void PollDevice() {
  TheDevice().WaitInput(0, Sink);
  PresentIfChanged(false);
}

void BlankTextScreen() {
  TheScreen.Cells.fill(' ');
  TheScreen.CursorRow = TheScreen.CursorColumn = 0;
  MarkScreenChanged();
  TheDevice().TextCleared();
}

void ClearScreen() {
  BlankTextScreen();
  PresentIfChanged(true);
}

void WriteScreen(std::string_view text) {
  PollDevice();
  if (BreakMark) ActOnBreak();
  Output(text);
}

std::size_t ReadKeyboardLine(char* buffer, std::size_t capacity) {
  PendingScan = -1;
  BeginLine(Editor);
  TypeNextText();
  std::string echo;
  for (;;) {
    PollDevice();
    if (BreakMark) ActOnBreak();
    if (TypeAhead.empty()) {
      WaitForInput();
      continue;
    }
    const InputEvent key = TakeKey();
    if (key.Code == 0) continue;  // keys without a character code
    echo.clear();
    bool done = FeedLineEditor(Editor, key.Code, echo);
    Output(echo);
    if (done) break;
  }
  std::size_t length = std::min(static_cast<std::size_t>(Editor.Length), capacity - 2);
  std::memcpy(buffer, Editor.Line.data(), length);
  buffer[length] = '\r';
  buffer[length + 1] = '\n';
  return length + 2;
}

bool KeyWaiting() {
  PollDevice();
  return PendingScan >= 0 || !TypeAhead.empty() || BreakMark;
}

uint8_t ReadKeyCode() {
  PollDevice();
  if (BreakMark) ActOnBreak();
  if (PendingScan >= 0) {
    auto scan = static_cast<uint8_t>(PendingScan);
    PendingScan = -1;
    return scan;
  }
  WaitForInput();
  if (BreakMark) ActOnBreak();
  const InputEvent key = TakeKey();
  if (key.Code == 0) PendingScan = key.Scan;
  return key.Code;
}

void DelayMs(uint16_t ms) {
  if (ServiceLog) Log("DelayMs " + std::to_string(ms));
  if (ms == 0) return;
  Device& device = TheDevice();
  PresentIfChanged(true);
  const int64_t deadline = device.NowMs() + ms;
  for (int64_t left = ms; left > 0; left = deadline - device.NowMs()) device.WaitInput(left, Sink);
}

void GetTimeOfDay(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& hundredths) {
  // The local time at start advanced by the monotonic clock: a clock step cannot disturb pacing.
  int64_t elapsed = (TheDevice().NowMs() - StartMs) / 10;
  auto now = static_cast<int32_t>((StartTimeOfDay + elapsed) % HundredthsPerDay);
  hour = static_cast<uint16_t>(now / 360000);
  minute = static_cast<uint16_t>(now / 6000 % 60);
  second = static_cast<uint16_t>(now / 100 % 60);
  hundredths = static_cast<uint16_t>(now % 100);
  if (ServiceLog) {
    char text[48];
    std::snprintf(text, sizeof text, "GetTimeOfDay %02u:%02u:%02u.%02u", hour, minute, second,
                  hundredths);
    Log(text);
  }
}

void TypeAtLineStarts(std::vector<std::string> texts) {
  LineStartTexts = std::move(texts);
  NextLineStartText = 0;
  TypedEntriesAhead = 0;
}

void SetServiceLog(std::function<void(const std::string& call)> log) {
  ServiceLog = std::move(log);
}
