// The canvas device: the screen in a <canvas> of the web page, keys from the page's keyboard
// events (canvas.js, beside this file, is the browser's side).
//
// The canvas keeps the picture area's native size (640x480; the 640x400 text screen sits in it
// with bars above and below) and the page scales it by whole steps, so what the canvas holds is
// exactly the picture. Only the rows and columns that changed since the last present are sent: a
// frame of the trace changes by a few pixels, and whole frames would cost the browser several
// times the CPU the trace may take. For the same reason canvas.js puts the changes on the canvas
// at most five times a second while the program only pauses briefly (the trace's delays), and at
// once before anything longer.
//
// Waits never poll: WaitInput suspends the program (Asyncify) until a key arrives or one
// setTimeout ends it, so a page waiting for a key runs nothing at all.
//
// Built only with Emscripten, for the web page.
#include "canvas/canvas.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "device/keys.h"
#include "device/palette.h"
#include "device/screen.h"
#include "device/screen_text.h"
#include "device/utf8.h"
#include "picture/changed_rects.h"
#include "picture/picture_name.h"
#include "picture/png.h"
#include "picture/text_raster.h"

// The browser's side (canvas.js).
extern "C" {
void CanvasStart(const char* keyNames);
int CanvasTakeEvents(int32_t* events, int capacity);
void CanvasWait(int timeoutMs);
void CanvasSize(int width, int height);
void CanvasDraw(int x, int y, int width, int height, const uint8_t* rgba);
void CanvasMirror(const char* text);
void CanvasRunBegins();
void CanvasRunEnds(int status, const char* output);
void CanvasWaitRunAgain();
void CanvasOffer(const char* name, const uint8_t* bytes, int size);
}

namespace {

constexpr int AreaWidth = 640;
constexpr int AreaHeight = 480;

// KeyboardEvent.code names (the key's place on the keyboard) for the PC's keys. The keypad's digit
// keys without Num Lock are the cursor keys printed on them; with it they type their digits.
struct KeyName {
  const char* Code;
  PcKey Key;
};
constexpr KeyName KeyNames[] = {
    {"KeyA", PcKey::A},
    {"KeyB", PcKey::B},
    {"KeyC", PcKey::C},
    {"KeyD", PcKey::D},
    {"KeyE", PcKey::E},
    {"KeyF", PcKey::F},
    {"KeyG", PcKey::G},
    {"KeyH", PcKey::H},
    {"KeyI", PcKey::I},
    {"KeyJ", PcKey::J},
    {"KeyK", PcKey::K},
    {"KeyL", PcKey::L},
    {"KeyM", PcKey::M},
    {"KeyN", PcKey::N},
    {"KeyO", PcKey::O},
    {"KeyP", PcKey::P},
    {"KeyQ", PcKey::Q},
    {"KeyR", PcKey::R},
    {"KeyS", PcKey::S},
    {"KeyT", PcKey::T},
    {"KeyU", PcKey::U},
    {"KeyV", PcKey::V},
    {"KeyW", PcKey::W},
    {"KeyX", PcKey::X},
    {"KeyY", PcKey::Y},
    {"KeyZ", PcKey::Z},
    {"Digit0", PcKey::Digit0},
    {"Digit1", PcKey::Digit1},
    {"Digit2", PcKey::Digit2},
    {"Digit3", PcKey::Digit3},
    {"Digit4", PcKey::Digit4},
    {"Digit5", PcKey::Digit5},
    {"Digit6", PcKey::Digit6},
    {"Digit7", PcKey::Digit7},
    {"Digit8", PcKey::Digit8},
    {"Digit9", PcKey::Digit9},
    {"F1", PcKey::F1},
    {"F2", PcKey::F2},
    {"F3", PcKey::F3},
    {"F4", PcKey::F4},
    {"F5", PcKey::F5},
    {"F6", PcKey::F6},
    {"F7", PcKey::F7},
    {"F8", PcKey::F8},
    {"F9", PcKey::F9},
    {"F10", PcKey::F10},
    {"F11", PcKey::F11},
    {"F12", PcKey::F12},
    {"Escape", PcKey::Escape},
    {"Backspace", PcKey::Backspace},
    {"Tab", PcKey::Tab},
    {"Enter", PcKey::Enter},
    {"Space", PcKey::Space},
    {"Insert", PcKey::Insert},
    {"Delete", PcKey::Delete},
    {"Home", PcKey::Home},
    {"End", PcKey::End},
    {"PageUp", PcKey::PageUp},
    {"PageDown", PcKey::PageDown},
    {"ArrowUp", PcKey::Up},
    {"ArrowDown", PcKey::Down},
    {"ArrowLeft", PcKey::Left},
    {"ArrowRight", PcKey::Right},
    {"Minus", PcKey::Minus},
    {"Equal", PcKey::Equals},
    {"BracketLeft", PcKey::LeftBracket},
    {"BracketRight", PcKey::RightBracket},
    {"Semicolon", PcKey::Semicolon},
    {"Quote", PcKey::Apostrophe},
    {"Backquote", PcKey::Grave},
    {"Backslash", PcKey::Backslash},
    {"Comma", PcKey::Comma},
    {"Period", PcKey::Period},
    {"Slash", PcKey::Slash},
    {"NumpadEnter", PcKey::KeypadEnter},
    {"NumpadDivide", PcKey::KeypadSlash},
    {"NumpadMultiply", PcKey::KeypadStar},
    {"NumpadSubtract", PcKey::KeypadMinus},
    {"NumpadAdd", PcKey::KeypadPlus},
    {"Numpad7", PcKey::Home},
    {"Numpad8", PcKey::Up},
    {"Numpad9", PcKey::PageUp},
    {"Numpad4", PcKey::Left},
    {"Numpad6", PcKey::Right},
    {"Numpad1", PcKey::End},
    {"Numpad2", PcKey::Down},
    {"Numpad3", PcKey::PageDown},
    {"Numpad0", PcKey::Insert},
    {"NumpadDecimal", PcKey::Delete},
};
constexpr int KeyNameCount = static_cast<int>(sizeof KeyNames / sizeof KeyNames[0]);

// What canvas.js hands over, four numbers an event.
enum EventKind : int32_t {
  TextEvent = 1,   // a typed character: its code point
  KeyEvent = 2,    // a key: its index in KeyNames (or -1), the modifier bits, its character or 0
  BreakEvent = 3,  // Ctrl+Break or the Stop button
};

class CanvasDevice final : public Device {
 public:
  CanvasDevice() {
    std::string names;
    for (const KeyName& name : KeyNames) (names += name.Code) += '\n';
    CanvasStart(names.c_str());
  }

  bool HasGraphics() override { return true; }
  void Present(const Screen& screen) override;
  void WaitInput(int64_t timeoutMs, InputSink& sink) override;
  int64_t NowMs() override { return static_cast<int64_t>(emscripten_get_now()); }
  // A beep would need the page's permission to play sound; the program never writes one anyway.
  void Beep() override {}

  void SavePicture();

 private:
  bool TakeEvents(InputSink& sink);
  void Translate(const int32_t* event, InputSink& sink, bool& delivered);
  void Send(int x, int y, int width, int height);
  void Mirror(const Screen& screen);

  // What the canvas shows, one colour index per pixel of the picture area, and the colours.
  std::vector<uint8_t> Shown;
  int Width = 0, Height = 0;
  std::array<Rgb, 16> Palette{};
  std::vector<uint8_t> TextFrame, Rgba;
  std::vector<PixelRect> Changed;
  // The picture itself (the graphics frame or the text screen, without bars), for Save picture.
  int PictureX = 0, PictureY = 0, PictureWidth = 0, PictureHeight = 0;
  std::string Mirrored;
};

CanvasDevice* Canvas = nullptr;

void CanvasDevice::Send(int x, int y, int width, int height) {
  Rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  uint8_t* out = Rgba.data();
  for (int row = y; row < y + height; ++row) {
    const uint8_t* in = Shown.data() + static_cast<std::size_t>(row * Width + x);
    for (int i = 0; i < width; ++i) {
      const Rgb& colour = Palette[in[i] & 15];
      *out++ = colour.R;
      *out++ = colour.G;
      *out++ = colour.B;
      *out++ = 255;
    }
  }
  CanvasDraw(x, y, width, height, Rgba.data());
}

void CanvasDevice::Present(const Screen& screen) {
  const ShownPicture shown = PictureToShow(screen, TextFrame);
  const uint8_t* source = shown.Pixels;
  const int width = shown.Width, height = shown.Height;
  const std::array<Rgb, 16>* palette = shown.Palette;
  Mirror(screen);

  const int areaWidth = std::max(AreaWidth, width);
  const int areaHeight = std::max(AreaHeight, height);
  const int x0 = (areaWidth - width) / 2;
  const int y0 = (areaHeight - height) / 2;
  if (areaWidth != Width || areaHeight != Height || x0 != PictureX || y0 != PictureY ||
      width != PictureWidth || height != PictureHeight || *palette != Palette) {
    Width = areaWidth;
    Height = areaHeight;
    PictureX = x0;
    PictureY = y0;
    PictureWidth = width;
    PictureHeight = height;
    Palette = *palette;
    Shown.assign(static_cast<std::size_t>(Width * Height), 0);
    for (int y = 0; y < height; ++y)
      std::memcpy(Shown.data() + static_cast<std::size_t>((y0 + y) * Width + x0),
                  source + static_cast<std::size_t>(y * width), static_cast<std::size_t>(width));
    CanvasSize(Width, Height);
    Send(0, 0, Width, Height);
    return;
  }

  FindChangedRects(source, static_cast<std::size_t>(width),
                   Shown.data() + static_cast<std::size_t>(y0 * Width + x0),
                   static_cast<std::size_t>(Width), width, height, Changed);
  for (const PixelRect& r : Changed) Send(x0 + r.X, y0 + r.Y, r.W, r.H);
}

// The screen for screen readers: the text screen's rows, or on the graphics screen its texts.
void CanvasDevice::Mirror(const Screen& screen) {
  std::string text;
  if (screen.Graphics) {
    text = "Graphics screen:";
    for (const TextRun& run : screen.Texts) text += "\n" + run.Text;
  } else {
    for (int row = 0; row < TextRows; ++row) {
      text += TextRowUtf8(screen, row, ' ');
      if (row + 1 < TextRows) text += '\n';
    }
  }
  if (text == Mirrored) return;
  Mirrored = text;
  CanvasMirror(text.c_str());
}

void CanvasDevice::Translate(const int32_t* event, InputSink& sink, bool& delivered) {
  auto deliver = [&](const InputEvent& e) {
    sink.Deliver(e);
    delivered = true;
  };
  switch (event[0]) {
    case TextEvent: {
      const auto codePoint = static_cast<char32_t>(event[1]);
      uint8_t code = 0;
      if (codePoint == '\r' || codePoint == '\n') {
        deliver({InputKind::Key, 13, 0});
      } else if (codePoint == '\t') {
        deliver({InputKind::Key, 9, 0});
      } else if (TypedTextCode(codePoint, code)) {
        deliver({InputKind::Key, code, 0});
      }
      break;
    }
    case KeyEvent: {
      const int index = event[1];
      const auto modifiers = static_cast<unsigned>(event[2]) & (KeyShift | KeyCtrl | KeyAlt);
      const auto character = static_cast<char32_t>(event[3]);
      // With Ctrl or Alt the layout's character names the key (Ctrl+A is A wherever the layout
      // puts it); otherwise, and for keys without one, its place on the keyboard does.
      PcKey key{};
      unsigned shift = 0;
      bool known = false;
      if (character != 0 && (modifiers & (KeyCtrl | KeyAlt)) != 0)
        known = PcKeyForCharacter(character, key, shift);
      if (!known && index >= 0 && index < KeyNameCount) {
        key = KeyNames[index].Key;
        known = true;
        shift = 0;
      }
      InputEvent e;
      if (known && PcKeyCode(key, modifiers | shift, e)) deliver(e);
      break;
    }
    case BreakEvent:
      deliver({InputKind::Break, 0, 0});
      break;
    default:
      break;
  }
}

bool CanvasDevice::TakeEvents(InputSink& sink) {
  bool delivered = false;
  std::array<int32_t, 4 * 256> events;
  for (;;) {
    const int count = CanvasTakeEvents(events.data(), static_cast<int>(events.size() / 4));
    for (int i = 0; i < count; ++i)
      Translate(&events[static_cast<std::size_t>(i) * 4], sink, delivered);
    if (count < static_cast<int>(events.size() / 4)) return delivered;
  }
}

void CanvasDevice::WaitInput(int64_t timeoutMs, InputSink& sink) {
  if (TakeEvents(sink) || timeoutMs == 0) return;
  CanvasWait(timeoutMs < 0 ? -1 : static_cast<int>(std::min<int64_t>(timeoutMs, INT_MAX)));
  TakeEvents(sink);
}

// The picture as shown, at its native size, offered as a download named as the window names its
// screenshots.
void CanvasDevice::SavePicture() {
  if (Shown.empty()) return;
  std::vector<uint8_t> picture(static_cast<std::size_t>(PictureWidth * PictureHeight));
  for (int y = 0; y < PictureHeight; ++y)
    std::memcpy(picture.data() + static_cast<std::size_t>(y * PictureWidth),
                Shown.data() + static_cast<std::size_t>((PictureY + y) * Width + PictureX),
                static_cast<std::size_t>(PictureWidth));
  const std::vector<uint8_t> png = EncodePng(PictureWidth, PictureHeight, picture.data(), Palette);
  if (png.empty()) return;
  const std::string name = PictureName(time(nullptr), 1, "png");
  CanvasOffer(name.c_str(), png.data(), static_cast<int>(png.size()));
}

}  // namespace

// Called by the page's Save picture button.
extern "C" EMSCRIPTEN_KEEPALIVE void CanvasSavePicture() {
  if (Canvas) Canvas->SavePicture();
}

std::unique_ptr<Device> OpenCanvasDevice() {
  auto device = std::make_unique<CanvasDevice>();
  Canvas = device.get();
  return device;
}

void CanvasRunStarts() {
  CanvasRunBegins();
}

void CanvasRunEnded(int status, const std::string& output) {
  CanvasRunEnds(status, output.c_str());
  CanvasWaitRunAgain();
}
