#include "window/window_render.h"

#include <algorithm>
#include <utility>

#include "device/keys.h"
#include "picture/scaling.h"

namespace {

// USB HID keyboard usages, which SDL's scan codes are.
namespace Usage {
constexpr int A = 4, Digit1 = 30, Digit0 = 39, Enter = 40, Escape = 41, Backspace = 42, Tab = 43,
              Space = 44, Minus = 45, Slash = 56, F1 = 58, F12 = 69, Pause = 72, Insert = 73,
              Up = 82, KeypadSlash = 84, KeypadPlus = 87, KeypadEnter = 88, Keypad1 = 89,
              KeypadPeriod = 99;
}  // namespace Usage

constexpr PcKey None = PcKey::Count;

// Usages Insert (73) to Up (82), in order.
constexpr PcKey EditingKeys[] = {PcKey::Insert, PcKey::Home,     PcKey::PageUp, PcKey::Delete,
                                 PcKey::End,    PcKey::PageDown, PcKey::Right,  PcKey::Left,
                                 PcKey::Down,   PcKey::Up};
// Usages Minus (45) to Slash (56); 50 is the key some layouts have beside Enter.
constexpr PcKey PunctuationKeys[] = {PcKey::Minus,        PcKey::Equals,     PcKey::LeftBracket,
                                     PcKey::RightBracket, PcKey::Backslash,  PcKey::Backslash,
                                     PcKey::Semicolon,    PcKey::Apostrophe, PcKey::Grave,
                                     PcKey::Comma,        PcKey::Period,     PcKey::Slash};
// Usages Keypad1 (89) to KeypadPeriod (99) without Num Lock: the cursor keys printed on them.
constexpr PcKey KeypadMovement[] = {PcKey::End,    PcKey::Down,   PcKey::PageDown, PcKey::Left,
                                    None,          PcKey::Right,  PcKey::Home,     PcKey::Up,
                                    PcKey::PageUp, PcKey::Insert, PcKey::Delete};
constexpr PcKey KeypadOperators[] = {PcKey::KeypadSlash, PcKey::KeypadStar, PcKey::KeypadMinus,
                                     PcKey::KeypadPlus};

PcKey Offset(PcKey first, int by) {
  return static_cast<PcKey>(static_cast<int>(first) + by);
}

// The keys that have no character of their own, by usage.
PcKey ControlKey(int usage) {
  if (usage >= Usage::F1 && usage <= Usage::F12) return Offset(PcKey::F1, usage - Usage::F1);
  if (usage >= Usage::Insert && usage <= Usage::Up) return EditingKeys[usage - Usage::Insert];
  switch (usage) {
    case Usage::Enter:
      return PcKey::Enter;
    case Usage::KeypadEnter:
      return PcKey::KeypadEnter;
    case Usage::Escape:
      return PcKey::Escape;
    case Usage::Backspace:
      return PcKey::Backspace;
    case Usage::Tab:
      return PcKey::Tab;
    default:
      return None;
  }
}

// The keys that type characters, by usage (the US positions).
PcKey CharacterKey(int usage) {
  if (usage >= Usage::A && usage < Usage::A + 26) return Offset(PcKey::A, usage - Usage::A);
  if (usage >= Usage::Digit1 && usage < Usage::Digit0)
    return Offset(PcKey::Digit1, usage - Usage::Digit1);
  if (usage == Usage::Digit0) return PcKey::Digit0;
  if (usage == Usage::Space) return PcKey::Space;
  if (usage >= Usage::Minus && usage <= Usage::Slash) return PunctuationKeys[usage - Usage::Minus];
  if (usage >= Usage::KeypadSlash && usage <= Usage::KeypadPlus)
    return KeypadOperators[usage - Usage::KeypadSlash];
  return None;
}

WindowKeyResult Give(PcKey key, unsigned modifiers, bool dropText) {
  WindowKeyResult result;
  result.DropText = dropText;
  result.Deliver = key != None && PcKeyCode(key, modifiers, result.Event);
  return result;
}

int CeilDiv(int a, int b) {
  return (a + b - 1) / b;
}

}  // namespace

WindowKeyResult MapWindowKey(const WindowKeyPress& press) {
  const unsigned mod = press.Modifiers;
  const bool shift = mod & KeyShift, ctrl = mod & KeyCtrl;
  if (press.Usage == Usage::Pause) {
    // X reports Ctrl+Break as Ctrl+Pause.
    WindowKeyResult result;
    result.Deliver = ctrl;
    result.Event = {InputKind::Break, 0, 0};
    return result;
  }
  if (press.Usage >= Usage::Keypad1 && press.Usage <= Usage::KeypadPeriod) {
    // With Num Lock (or Shift without it) the digit arrives as text input.
    if (press.NumLock != shift) return {};
    return Give(KeypadMovement[press.Usage - Usage::Keypad1], mod, false);
  }
  if (PcKey key = ControlKey(press.Usage); key != None) return Give(key, mod, false);

  PcKey key = CharacterKey(press.Usage);
  if (key == None) return {};
  // Ctrl and Alt combinations of the main block follow the layout's characters where it has them.
  unsigned ignored = 0;
  if (press.Usage < Usage::KeypadSlash && press.Symbol != 0 &&
      !PcKeyForCharacter(press.Symbol, key, ignored))
    key = CharacterKey(press.Usage);
  if (press.LeftAlt) return Give(key, KeyAlt, true);
  // Ctrl with the right Alt is AltGr on some systems: the layout's character.
  if (ctrl && !(mod & KeyAlt)) return Give(key, KeyCtrl, true);
  return {};
}

WindowLayout FitWindow(int surfaceWidth, int surfaceHeight, int frameWidth, int frameHeight) {
  WindowLayout fit;
  const int areaWidth = std::max(WindowAreaWidth, frameWidth);
  const int areaHeight = std::max(WindowAreaHeight, frameHeight);
  const int whole = std::min(surfaceWidth / areaWidth, surfaceHeight / areaHeight);
  if (whole >= 1) {
    fit.Num = whole;
    fit.Den = 1;
  } else if (surfaceWidth * areaHeight <= surfaceHeight * areaWidth) {
    fit.Num = std::max(surfaceWidth, 1);
    fit.Den = areaWidth;
  } else {
    fit.Num = std::max(surfaceHeight, 1);
    fit.Den = areaHeight;
  }
  fit.DestWidth = std::min(frameWidth * fit.Num / fit.Den, surfaceWidth);
  fit.DestHeight = std::min(frameHeight * fit.Num / fit.Den, surfaceHeight);
  fit.OriginX = (surfaceWidth - fit.DestWidth) / 2;
  fit.OriginY = (surfaceHeight - fit.DestHeight) / 2;
  ScaledAxis columns = MapScaledAxis(fit.DestWidth, frameWidth, fit.Num, fit.Den);
  ScaledAxis rows = MapScaledAxis(fit.DestHeight, frameHeight, fit.Num, fit.Den);
  fit.ColumnFirst = std::move(columns.First);
  fit.ColumnCount = std::move(columns.Count);
  fit.RowFirst = std::move(rows.First);
  fit.RowCount = std::move(rows.Count);
  return fit;
}

PixelRect DestinationOf(const PixelRect& source, const WindowLayout& layout) {
  const int num = layout.Num, den = layout.Den;
  // The first destination pixel that starts at or after the source pixel, or (shrunk) the one
  // whose run of source pixels holds it (the last one's run reaches the frame's end).
  auto firstShowing = [num, den](int x, int dest) {
    const int d = std::max(0, std::min(CeilDiv(x * num, den), CeilDiv((x + 1) * num, den) - 1));
    return num < den ? std::min(d, dest - 1) : d;
  };
  const int left = firstShowing(source.X, layout.DestWidth);
  const int right = std::min(CeilDiv((source.X + source.W) * num, den), layout.DestWidth);
  const int top = firstShowing(source.Y, layout.DestHeight);
  const int bottom = std::min(CeilDiv((source.Y + source.H) * num, den), layout.DestHeight);
  if (left >= right || top >= bottom) return {};
  return {left, top, right - left, bottom - top};
}

void ScaleRow(const uint8_t* frame, int frameWidth, const WindowLayout& layout, int y, int left,
              int right, uint8_t* out) {
  const auto row = static_cast<std::size_t>(y);
  const int rowFirst = layout.RowFirst[row], rowCount = layout.RowCount[row];
  const uint8_t* in =
      frame + static_cast<std::size_t>(rowFirst) * static_cast<std::size_t>(frameWidth);
  const int* first = layout.ColumnFirst.data();
  if (layout.Num >= layout.Den) {
    for (int x = left; x < right; ++x) *out++ = in[first[x]];
    return;
  }
  const int* count = layout.ColumnCount.data();
  for (int x = left; x < right; ++x)
    *out++ =
        BrightestIndex(in + first[x], static_cast<std::size_t>(frameWidth), count[x], rowCount);
}

void FindChangedRects(const uint8_t* source, uint8_t* shown, int width, int height,
                      std::vector<PixelRect>& out) {
  const auto w = static_cast<std::size_t>(width);
  FindChangedRects(source, w, shown, w, width, height, out);
  if (out.size() > MaxChangedRects) out.assign(1, BoundingRect(out));
}
