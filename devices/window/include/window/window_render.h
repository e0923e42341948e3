// The window device's own logic, apart from SDL so that it can be tested: which PC code a key
// gives, where the picture goes in the window and at what scale, and which rectangles of it
// changed since the last present.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "device/device.h"
#include "picture/changed_rects.h"

// A key pressed in the window, as SDL reports it.
struct WindowKeyPress {
  int Usage = 0;           // the physical key as a USB HID keyboard usage (SDL's scan codes)
  char32_t Symbol = 0;     // the character the layout prints on the key, 0 for none
  unsigned Modifiers = 0;  // KeyShift, KeyCtrl, KeyAlt (KeyAlt for either Alt key)
  bool LeftAlt = false;    // the right Alt key may be the layout's AltGr, which types characters
  bool NumLock = false;
};

struct WindowKeyResult {
  bool Deliver = false;
  InputEvent Event;
  // The text SDL sends for this key press is not typed text (the key gave a code of its own).
  bool DropText = false;
};

// What a key press gives. Keys that type characters without Ctrl or Alt give nothing here: their
// characters come as text input, in the layout's own characters.
WindowKeyResult MapWindowKey(const WindowKeyPress& press);

// The picture area is 4:3; the text screen (640x400) sits in it with bars above and below.
constexpr int WindowAreaWidth = 640;
constexpr int WindowAreaHeight = 480;

// Where a frame goes in a window surface: destination pixel d shows the source pixels from
// First[d], Count[d] of them (more than one only when the picture is shrunk), so the scale is
// Num / Den (Den is 1 whenever the window allows a whole scale).
struct WindowLayout {
  int Num = 1, Den = 1;
  int OriginX = 0, OriginY = 0, DestWidth = 0, DestHeight = 0;
  std::vector<int> ColumnFirst, ColumnCount, RowFirst, RowCount;
};

WindowLayout FitWindow(int surfaceWidth, int surfaceHeight, int frameWidth, int frameHeight);

// The destination rectangle (relative to the origin) that shows the source rectangle; empty when
// none of it is shown.
PixelRect DestinationOf(const PixelRect& source, const WindowLayout& layout);

// The colour indices of destination row y, columns left to right-1, into out. Where the picture is
// shrunk a destination pixel takes the highest index among the source pixels it stands for, so
// that one-pixel lines and glyph strokes stay visible.
void ScaleRow(const uint8_t* frame, int frameWidth, const WindowLayout& layout, int y, int left,
              int right, uint8_t* out);

// Beyond this many changed rectangles one bounding rectangle is cheaper to send.
constexpr std::size_t MaxChangedRects = 32;

// FindChangedRects for a frame and the window's copy of it (both width x height), or the bounding
// rectangle of the changes when there would be more than MaxChangedRects.
void FindChangedRects(const uint8_t* source, uint8_t* shown, int width, int height,
                      std::vector<PixelRect>& out);
