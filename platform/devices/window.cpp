// The window device: the screen in one SDL2 window, the keys from its keyboard.
//
// The picture is kept at its native size as colour indices (the graphics frame, or the text screen
// drawn in 8x16 cells) and written into the window surface scaled by nearest neighbour. Only the
// rows and columns that changed since the last present are written and sent: during the trace a
// frame changes by a few pixels, and whole frames at twice the size would cost the process several
// times the CPU the trace may take. The window surface is used rather than a renderer because,
// under a software GL stack, the renderer path costs many times more for the same frame
// (docs/benchmarks.md).
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/font.h"
#include "platform/png.h"
#include "platform/screen.h"

namespace {

// The picture area is 4:3; the text screen (640x400) sits in it with bars above and below.
constexpr int AreaWidth = 640;
constexpr int AreaHeight = 480;
constexpr int CellWidth = 8;
constexpr int CellHeight = 16;  // the 8x8 glyph rows doubled, as on a VGA text screen
constexpr int TextWidth = TextColumns * CellWidth;
constexpr int TextHeight = TextRows * CellHeight;
constexpr int CursorTop = 14;  // the cursor is the cell's two bottom lines

// Beyond this many changed rectangles one bounding rectangle is cheaper to send.
constexpr std::size_t MaxRects = 32;
// Negative timeouts still come back this often, so the caller's loop stays in charge.
constexpr int MaxWaitMs = 1000;
// Room left around the initial window for its frame and the desktop's panels.
constexpr int ScreenMargin = 64;

constexpr std::array<Rgb, 16> TextPalette = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

bool SamePalette(const std::array<Rgb, 16>& a, const std::array<Rgb, 16>& b) {
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].R != b[i].R || a[i].G != b[i].G || a[i].B != b[i].B) return false;
  return true;
}

int CeilDiv(int a, int b) {
  return (a + b - 1) / b;
}

// PC scan codes of the keys that have no character code.
struct ScanCodes {
  uint8_t Plain, Shift, Ctrl, Alt;
};

bool ScanFor(SDL_Scancode key, ScanCodes& codes) {
  switch (key) {
    case SDL_SCANCODE_UP:
      codes = {72, 72, 141, 152};
      return true;
    case SDL_SCANCODE_DOWN:
      codes = {80, 80, 145, 160};
      return true;
    case SDL_SCANCODE_LEFT:
      codes = {75, 75, 115, 155};
      return true;
    case SDL_SCANCODE_RIGHT:
      codes = {77, 77, 116, 157};
      return true;
    case SDL_SCANCODE_HOME:
      codes = {71, 71, 119, 151};
      return true;
    case SDL_SCANCODE_END:
      codes = {79, 79, 117, 159};
      return true;
    case SDL_SCANCODE_PAGEUP:
      codes = {73, 73, 132, 153};
      return true;
    case SDL_SCANCODE_PAGEDOWN:
      codes = {81, 81, 118, 161};
      return true;
    case SDL_SCANCODE_INSERT:
      codes = {82, 82, 146, 162};
      return true;
    case SDL_SCANCODE_DELETE:
      codes = {83, 83, 147, 163};
      return true;
    case SDL_SCANCODE_F11:
      codes = {133, 135, 137, 139};
      return true;
    case SDL_SCANCODE_F12:
      codes = {134, 136, 138, 140};
      return true;
    default:
      break;
  }
  if (key >= SDL_SCANCODE_F1 && key <= SDL_SCANCODE_F10) {
    auto plain = static_cast<uint8_t>(59 + (key - SDL_SCANCODE_F1));
    codes = {plain, static_cast<uint8_t>(plain + 25), static_cast<uint8_t>(plain + 35),
             static_cast<uint8_t>(plain + 45)};
    return true;
  }
  return false;
}

// The keypad without Num Lock: the cursor keys printed on it.
SDL_Scancode KeypadMovement(SDL_Scancode key) {
  switch (key) {
    case SDL_SCANCODE_KP_7:
      return SDL_SCANCODE_HOME;
    case SDL_SCANCODE_KP_8:
      return SDL_SCANCODE_UP;
    case SDL_SCANCODE_KP_9:
      return SDL_SCANCODE_PAGEUP;
    case SDL_SCANCODE_KP_4:
      return SDL_SCANCODE_LEFT;
    case SDL_SCANCODE_KP_6:
      return SDL_SCANCODE_RIGHT;
    case SDL_SCANCODE_KP_1:
      return SDL_SCANCODE_END;
    case SDL_SCANCODE_KP_2:
      return SDL_SCANCODE_DOWN;
    case SDL_SCANCODE_KP_3:
      return SDL_SCANCODE_PAGEDOWN;
    case SDL_SCANCODE_KP_0:
      return SDL_SCANCODE_INSERT;
    case SDL_SCANCODE_KP_PERIOD:
      return SDL_SCANCODE_DELETE;
    default:
      return SDL_SCANCODE_UNKNOWN;
  }
}

bool IsKeypadDigit(SDL_Scancode key) {
  return (key >= SDL_SCANCODE_KP_1 && key <= SDL_SCANCODE_KP_0) || key == SDL_SCANCODE_KP_PERIOD;
}

class WindowDevice final : public Device {
 public:
  explicit WindowDevice(SDL_Window* window) : Window(window) {}
  // No SDL_Quit: it closes SDL's second X connection, which may still hold the server's answer
  // to a wake-up message sent to the window just destroyed, and Xlib's default handler turns that
  // answer into exit status 1. The device is closed only as the process ends, which frees the rest.
  ~WindowDevice() override { SDL_DestroyWindow(Window); }
  WindowDevice(const WindowDevice&) = delete;
  WindowDevice& operator=(const WindowDevice&) = delete;

  bool HasGraphics() override { return true; }
  void Present(const Screen& screen) override;
  void WaitInput(int64_t timeoutMs, InputSink& sink) override;
  // No sound device is opened for one beep; the window asks for attention instead.
  void Beep() override { SDL_FlashWindow(Window, SDL_FLASH_BRIEFLY); }

 private:
  void RenderText(const Screen& screen);
  bool SurfaceChanged();
  void Layout();
  SDL_Rect DrawRect(const SDL_Rect& source);
  void RedrawAll();
  void Handle(const SDL_Event& event, InputSink& sink, bool& delivered);
  void HandleKey(const SDL_KeyboardEvent& key, InputSink& sink, bool& delivered);
  void SaveScreenshot();

  SDL_Window* Window;

  // What the window shows, at native size: one colour index per pixel and their colours.
  std::vector<uint8_t> Frame;
  int FrameWidth = 0, FrameHeight = 0;
  std::array<Rgb, 16> FramePalette{};
  std::vector<uint8_t> TextFrame;  // the text screen is drawn here before it is compared

  // Where the frame goes in the window surface: destination pixel d shows source pixel
  // d * Den / Num, so the scale is Num / Den (Den is 1 whenever the window allows a whole scale).
  SDL_Surface* Surface = nullptr;
  int SurfaceWidth = 0, SurfaceHeight = 0;
  int Num = 1, Den = 1;
  int OriginX = 0, OriginY = 0, DestWidth = 0, DestHeight = 0;
  std::vector<int> SourceColumn, SourceRow;
  std::array<uint32_t, 16> Colours{};

  bool NeedRedraw = false;  // the window was resized: lay out and draw everything again
  bool NeedUpdate = false;  // the window was uncovered: send the surface again
  std::vector<SDL_Rect> Changed, Sent;
};

void WindowDevice::RenderText(const Screen& screen) {
  TextFrame.resize(static_cast<std::size_t>(TextWidth) * TextHeight);
  const auto foreground = static_cast<uint8_t>(screen.TextAttribute & 0x0F);
  // Without blinking the attribute's top bit brightens the background.
  const auto background = static_cast<uint8_t>(screen.TextAttribute >> 4);
  for (int row = 0; row < TextRows; ++row) {
    for (int column = 0; column < TextColumns; ++column) {
      const uint8_t* glyph =
          GlyphRows(screen.Cells[static_cast<std::size_t>(row * TextColumns + column)]);
      const bool cursor = row == screen.CursorRow && column == screen.CursorColumn;
      for (int y = 0; y < CellHeight; ++y) {
        uint8_t* out =
            TextFrame.data() +
            static_cast<std::size_t>((row * CellHeight + y) * TextWidth + column * CellWidth);
        const unsigned bits = cursor && y >= CursorTop ? 0xFFu : glyph[y / 2];
        for (int x = 0; x < CellWidth; ++x)
          out[x] = (bits & (0x80u >> x)) ? foreground : background;
      }
    }
  }
}

bool WindowDevice::SurfaceChanged() {
  SDL_Surface* surface = SDL_GetWindowSurface(Window);
  if (!surface) {
    // The old one is gone with the old size; the next present that gets one draws everything.
    Surface = nullptr;
    return false;
  }
  if (surface == Surface && surface->w == SurfaceWidth && surface->h == SurfaceHeight &&
      !NeedRedraw)
    return false;
  Surface = surface;
  SurfaceWidth = surface->w;
  SurfaceHeight = surface->h;
  return true;
}

void WindowDevice::Layout() {
  const int areaWidth = std::max(AreaWidth, FrameWidth);
  const int areaHeight = std::max(AreaHeight, FrameHeight);
  const int whole = std::min(SurfaceWidth / areaWidth, SurfaceHeight / areaHeight);
  if (whole >= 1) {
    Num = whole;
    Den = 1;
  } else if (SurfaceWidth * areaHeight <= SurfaceHeight * areaWidth) {
    Num = std::max(SurfaceWidth, 1);
    Den = areaWidth;
  } else {
    Num = std::max(SurfaceHeight, 1);
    Den = areaHeight;
  }
  DestWidth = std::min(FrameWidth * Num / Den, SurfaceWidth);
  DestHeight = std::min(FrameHeight * Num / Den, SurfaceHeight);
  OriginX = (SurfaceWidth - DestWidth) / 2;
  OriginY = (SurfaceHeight - DestHeight) / 2;
  SourceColumn.resize(static_cast<std::size_t>(DestWidth));
  for (int d = 0; d < DestWidth; ++d)
    SourceColumn[static_cast<std::size_t>(d)] = std::min(d * Den / Num, FrameWidth - 1);
  SourceRow.resize(static_cast<std::size_t>(DestHeight));
  for (int d = 0; d < DestHeight; ++d)
    SourceRow[static_cast<std::size_t>(d)] = std::min(d * Den / Num, FrameHeight - 1);
  for (std::size_t i = 0; i < Colours.size(); ++i)
    Colours[i] =
        SDL_MapRGB(Surface->format, FramePalette[i].R, FramePalette[i].G, FramePalette[i].B);
}

template <typename Pixel>
void StoreRow(uint8_t* out, const uint8_t* source, const int* columns, int count,
              const std::array<uint32_t, 16>& colours) {
  auto* pixels = reinterpret_cast<Pixel*>(out);
  for (int i = 0; i < count; ++i) pixels[i] = static_cast<Pixel>(colours[source[columns[i]] & 15]);
}

// Writes the part of the surface that shows the source rectangle; returns that part.
SDL_Rect WindowDevice::DrawRect(const SDL_Rect& source) {
  const int left = CeilDiv(source.x * Num, Den);
  const int right = std::min(CeilDiv((source.x + source.w) * Num, Den), DestWidth);
  const int top = CeilDiv(source.y * Num, Den);
  const int bottom = std::min(CeilDiv((source.y + source.h) * Num, Den), DestHeight);
  if (left >= right || top >= bottom) return {0, 0, 0, 0};
  const int bytes = Surface->format->BytesPerPixel;
  const int pitch = Surface->pitch;
  auto* base = static_cast<uint8_t*>(Surface->pixels);
  const std::size_t rowBytes = static_cast<std::size_t>((right - left) * bytes);
  for (int y = top; y < bottom; ++y) {
    uint8_t* out = base + (OriginY + y) * pitch + (OriginX + left) * bytes;
    const int sourceRow = SourceRow[static_cast<std::size_t>(y)];
    if (y > top && sourceRow == SourceRow[static_cast<std::size_t>(y - 1)]) {
      std::memcpy(out, out - pitch, rowBytes);
      continue;
    }
    const uint8_t* in = Frame.data() + static_cast<std::size_t>(sourceRow * FrameWidth);
    const int* columns = SourceColumn.data() + left;
    const int count = right - left;
    switch (bytes) {
      case 4:
        StoreRow<uint32_t>(out, in, columns, count, Colours);
        break;
      case 2:
        StoreRow<uint16_t>(out, in, columns, count, Colours);
        break;
      case 1:
        StoreRow<uint8_t>(out, in, columns, count, Colours);
        break;
      default:
        for (int i = 0; i < count; ++i)
          std::memcpy(out + i * bytes, &Colours[in[columns[i]] & 15],
                      static_cast<std::size_t>(bytes));
    }
  }
  return {OriginX + left, OriginY + top, right - left, bottom - top};
}

void WindowDevice::RedrawAll() {
  NeedRedraw = NeedUpdate = false;
  if (!Surface || Frame.empty()) return;
  Layout();
  if (SDL_MUSTLOCK(Surface) && SDL_LockSurface(Surface) != 0) return;
  SDL_FillRect(Surface, nullptr, SDL_MapRGB(Surface->format, 0, 0, 0));
  DrawRect({0, 0, FrameWidth, FrameHeight});
  if (SDL_MUSTLOCK(Surface)) SDL_UnlockSurface(Surface);
  SDL_UpdateWindowSurface(Window);
}

void WindowDevice::Present(const Screen& screen) {
  const uint8_t* source;
  int width, height;
  const std::array<Rgb, 16>* palette;
  if (screen.Graphics && screen.Width > 0 && screen.Height > 0 &&
      screen.Pixels.size() == static_cast<std::size_t>(screen.Width * screen.Height)) {
    source = screen.Pixels.data();
    width = screen.Width;
    height = screen.Height;
    palette = &screen.Palette;
  } else {
    RenderText(screen);
    source = TextFrame.data();
    width = TextWidth;
    height = TextHeight;
    palette = &TextPalette;
  }

  const bool surfaceChanged = SurfaceChanged();
  if (!Surface) return;
  if (surfaceChanged || width != FrameWidth || height != FrameHeight ||
      !SamePalette(*palette, FramePalette)) {
    FrameWidth = width;
    FrameHeight = height;
    FramePalette = *palette;
    Frame.assign(source, source + static_cast<std::size_t>(width * height));
    RedrawAll();
    return;
  }

  // Rectangles of changed pixels: runs of changed rows whose changed columns overlap.
  Changed.clear();
  SDL_Rect open{0, 0, 0, 0};
  const auto w = static_cast<std::size_t>(width);
  for (int y = 0; y < height; ++y) {
    const uint8_t* in = source + static_cast<std::size_t>(y) * w;
    uint8_t* shown = Frame.data() + static_cast<std::size_t>(y) * w;
    if (std::memcmp(in, shown, w) == 0) {
      if (open.h > 0) Changed.push_back(open);
      open.h = 0;
      continue;
    }
    int left = 0, right = width;
    while (in[left] == shown[left]) ++left;
    while (in[right - 1] == shown[right - 1]) --right;
    std::memcpy(shown + left, in + left, static_cast<std::size_t>(right - left));
    if (open.h > 0 && left <= open.x + open.w && right >= open.x) {
      const int x = std::min(open.x, left);
      open.w = std::max(open.x + open.w, right) - x;
      open.x = x;
      ++open.h;
    } else {
      if (open.h > 0) Changed.push_back(open);
      open = {left, y, right - left, 1};
    }
  }
  if (open.h > 0) Changed.push_back(open);
  if (Changed.empty()) return;
  if (Changed.size() > MaxRects) {
    SDL_Rect all = Changed.front();
    for (const SDL_Rect& r : Changed) SDL_UnionRect(&all, &r, &all);
    Changed.assign(1, all);
  }

  if (SDL_MUSTLOCK(Surface) && SDL_LockSurface(Surface) != 0) return;
  Sent.clear();
  for (const SDL_Rect& r : Changed) {
    SDL_Rect d = DrawRect(r);
    if (d.w > 0 && d.h > 0) Sent.push_back(d);
  }
  if (SDL_MUSTLOCK(Surface)) SDL_UnlockSurface(Surface);
  if (!Sent.empty())
    SDL_UpdateWindowSurfaceRects(Window, Sent.data(), static_cast<int>(Sent.size()));
}

void WindowDevice::HandleKey(const SDL_KeyboardEvent& key, InputSink& sink, bool& delivered) {
  const SDL_Scancode code = key.keysym.scancode;
  const unsigned mod = key.keysym.mod;
  const bool ctrl = mod & KMOD_CTRL, shift = mod & KMOD_SHIFT, alt = mod & KMOD_ALT;
  auto send = [&](uint8_t character, uint8_t scan = 0) {
    sink.Deliver({InputKind::Key, character, scan});
    delivered = true;
  };

  if (code == SDL_SCANCODE_PRINTSCREEN) {
    SaveScreenshot();
    return;
  }
  if (code == SDL_SCANCODE_PAUSE) {
    // X reports Ctrl+Break as Ctrl+Pause.
    if (ctrl) {
      sink.Deliver({InputKind::Break, 0, 0});
      delivered = true;
    }
    return;
  }

  SDL_Scancode movement = SDL_SCANCODE_UNKNOWN;
  if (IsKeypadDigit(code)) {
    // With Num Lock (or Shift without it) the digit arrives as text input.
    if (((mod & KMOD_NUM) != 0) != shift) return;
    movement = KeypadMovement(code);
  }
  ScanCodes scans{};
  if (ScanFor(movement != SDL_SCANCODE_UNKNOWN ? movement : code, scans)) {
    uint8_t scan = scans.Plain;
    if (alt) {
      scan = scans.Alt;
    } else if (ctrl) {
      scan = scans.Ctrl;
    } else if (shift) {
      scan = scans.Shift;
    }
    send(0, scan);
    return;
  }

  switch (code) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      send(ctrl ? 10 : 13);
      return;
    case SDL_SCANCODE_BACKSPACE:
      send(ctrl ? 127 : 8);
      return;
    case SDL_SCANCODE_TAB:
      shift ? send(0, 15) : send(9);
      return;
    case SDL_SCANCODE_ESCAPE:
      send(27);
      return;
    default:
      break;
  }

  // Control characters are never text input; the letters come from the layout's key names.
  if (ctrl && !alt) {
    const SDL_Keycode sym = key.keysym.sym;
    if (sym >= SDLK_a && sym <= SDLK_z)
      send(static_cast<uint8_t>(sym - SDLK_a + 1));
    else if (sym == SDLK_LEFTBRACKET)
      send(27);
    else if (sym == SDLK_BACKSLASH)
      send(28);
    else if (sym == SDLK_RIGHTBRACKET)
      send(29);
  }
}

void WindowDevice::Handle(const SDL_Event& event, InputSink& sink, bool& delivered) {
  switch (event.type) {
    case SDL_QUIT:
      // Closing the window is Ctrl-Break: the program ends at its next key read or output.
      sink.Deliver({InputKind::Break, 0, 0});
      delivered = true;
      break;
    case SDL_KEYDOWN:
      HandleKey(event.key, sink, delivered);
      break;
    case SDL_TEXTINPUT: {
      // UTF-8; characters beyond Latin-1, and the C1 controls, have no code here and are dropped.
      const auto* text = reinterpret_cast<const unsigned char*>(event.text.text);
      for (std::size_t i = 0; text[i] != 0;) {
        unsigned c = text[i];
        int more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : 3;
        if (more > 0) c &= 0x3Fu >> more;
        ++i;
        for (; more > 0 && (text[i] & 0xC0) == 0x80; --more, ++i) c = (c << 6) | (text[i] & 0x3Fu);
        if (more == 0 && c >= 32 && c <= 255 && (c < 127 || c >= 160)) {
          sink.Deliver({InputKind::Key, static_cast<uint8_t>(c), 0});
          delivered = true;
        }
      }
      break;
    }
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          NeedRedraw = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
          NeedUpdate = true;
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

void WindowDevice::WaitInput(int64_t timeoutMs, InputSink& sink) {
  const int64_t start = NowMs();
  const int64_t limit = timeoutMs < 0 ? MaxWaitMs : timeoutMs;
  bool delivered = false;
  SDL_Event event;
  for (;;) {
    while (SDL_PollEvent(&event)) Handle(event, sink, delivered);
    if (NeedRedraw) {
      SurfaceChanged();
      RedrawAll();
    } else if (NeedUpdate) {
      NeedUpdate = false;
      if (Surface) SDL_UpdateWindowSurface(Window);
    }
    const int64_t left = limit - (NowMs() - start);
    if (delivered || left <= 0) return;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(left))) Handle(event, sink, delivered);
  }
}

// The picture as shown, at native size, into a new file in the current directory.
void WindowDevice::SaveScreenshot() {
  if (Frame.empty()) return;
  const std::vector<uint8_t> png = EncodePng(FrameWidth, FrameHeight, Frame.data(), FramePalette);
  if (png.empty()) return;
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  for (int n = 1; n < 1000; ++n) {
    std::string name = std::string("matrix-plane-") + stamp;
    if (n > 1) name += "-" + std::to_string(n);
    name += ".png";
    // O_EXCL: an existing picture is never overwritten, even by another copy of the program.
    const int file = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (file < 0 && errno == EEXIST) continue;
    bool written = file >= 0;
    for (std::size_t done = 0; written && done < png.size();) {
      const ssize_t wrote = write(file, png.data() + done, png.size() - done);
      if (wrote < 0 && errno == EINTR) continue;
      written = wrote > 0;
      if (written) done += static_cast<std::size_t>(wrote);
    }
    if (file >= 0 && close(file) != 0) written = false;
    if (!written) {
      std::fprintf(stderr, "matrix-plane: cannot write the screenshot %s: %s\n", name.c_str(),
                   std::strerror(errno));
      if (file >= 0) unlink(name.c_str());
    }
    return;
  }
}

// Losing the display (the X server gone, the connection killed) ends the program at once. Xlib's
// own handler would print its message and call exit, whose clean-up calls into SDL, which then
// waits for ever on the dead connection. Nothing can be shown any more, so nothing is cleaned up.
int OnDisplayLost(void*) {
  static const char Line[] = "matrix-plane: lost the connection to the display\n";
  [[maybe_unused]] ssize_t n = write(STDERR_FILENO, Line, sizeof Line - 1);
  _exit(1);
}

// SDL has loaded Xlib by now; its handler is set through the library SDL uses.
void EndOnDisplayLoss() {
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib) return;
  using IoErrorHandler = int (*)(void*);
  auto* setHandler =
      reinterpret_cast<IoErrorHandler (*)(IoErrorHandler)>(dlsym(xlib, "XSetIOErrorHandler"));
  if (setHandler) setHandler(OnDisplayLost);
  dlclose(xlib);
}

// The largest whole multiple of the picture area that leaves room on the desktop; at least 1.
int InitialScale() {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  int scale = 1;
  while (AreaWidth * (scale + 1) + ScreenMargin <= usable.w &&
         AreaHeight * (scale + 1) + ScreenMargin <= usable.h)
    ++scale;
  return scale;
}

}  // namespace

std::unique_ptr<Device> OpenWindowDevice() {
  // With no display named SDL is not asked at all: its probes take time, and on a text console its
  // KMSDRM driver would take the screen from the terminal, which the terminal device serves.
  const bool x = std::getenv("DISPLAY") != nullptr;
  const bool wayland = std::getenv("WAYLAND_DISPLAY") != nullptr;
  if (!std::getenv("SDL_VIDEODRIVER")) {
    if (!x && !wayland) return nullptr;
    // Only the display that is named: an unreachable X display is then not followed by a Wayland
    // probe that complains on standard error.
    if (x != wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, x ? "x11" : "wayland");
  }
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl-C and kill keep their usual meaning
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_APP_NAME, "matrix-plane");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return nullptr;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
      std::strcmp(driver, "evdev") == 0) {
    SDL_Quit();
    return nullptr;
  }
  // On X the window surface is shared memory the server reads; SDL's default would route it
  // through an OpenGL texture, which a software GL stack makes many times dearer.
  if (std::strcmp(driver, "x11") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");

  const int scale = InitialScale();
  SDL_Window* window =
      SDL_CreateWindow("matrix-plane", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       AreaWidth * scale, AreaHeight * scale, SDL_WINDOW_RESIZABLE);
  if (!window) {
    SDL_Quit();
    return nullptr;
  }
  // Smaller, nearest-neighbour scaling would drop whole lines of the picture.
  SDL_SetWindowMinimumSize(window, AreaWidth, AreaHeight);
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface) {
    SDL_DestroyWindow(window);
    SDL_Quit();
    return nullptr;
  }
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  SDL_UpdateWindowSurface(window);
  SDL_StartTextInput();
  if (std::strcmp(driver, "x11") == 0) EndOnDisplayLoss();
  return std::make_unique<WindowDevice>(window);
}
