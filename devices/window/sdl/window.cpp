// The window device: the screen in one SDL2 window, the keys from its keyboard.
//
// The picture is kept at its native size as colour indices (the graphics frame, or the text screen
// drawn in 8x16 cells) and written into the window surface scaled by nearest neighbour (shrunk, a
// window pixel takes the brightest of the pixels it stands for, so no line drops out). Only the
// rows and columns that changed since the last present are written and sent: during the trace a
// frame changes by a few pixels, and whole frames at twice the size would cost the process several
// times the CPU the trace may take. The window surface is used rather than a renderer because,
// under a software GL stack, the renderer path costs many times more for the same frame
// (docs/benchmarks.md).
#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "device/device.h"
#include "device/keys.h"
#include "device/screen.h"
#include "device/utf8.h"
#include "picture/gif.h"
#include "picture/picture_name.h"
#include "picture/png.h"
#include "picture/recording.h"
#include "picture/text_raster.h"
#include "process/files.h"
#include "process/output.h"
#include "process/printable.h"
#include "window/interface.h"
#include "window/module.h"
#include "window/module_file.h"
#include "window/window_render.h"
#include "x11.h"

// The interface this module was built for, where the loader reads it before loading the module
// (window/module_file.h): an ELF note, which the linker puts into a segment of its own.
struct InterfaceNote {
  uint32_t NameSize, DescriptionSize, Type;
  char Name[16];
  char Description[sizeof WindowModuleInterface - 1];
};
static_assert(sizeof(WindowModuleInterface) - 1 == 32 && sizeof(InterfaceNote) == 60);
[[gnu::section(".note.matrix-plane"), gnu::used,
  gnu::aligned(4)]] constexpr InterfaceNote Note = [] {
  InterfaceNote note{};
  note.NameSize = static_cast<uint32_t>(std::char_traits<char>::length(WindowModuleNoteOwner) + 1);
  note.DescriptionSize = sizeof note.Description;
  note.Type = WindowModuleNoteType;
  std::char_traits<char>::copy(note.Name, WindowModuleNoteOwner, note.NameSize);
  std::char_traits<char>::copy(note.Description, WindowModuleInterface, sizeof note.Description);
  return note;
}();

namespace {

constexpr int AreaWidth = WindowAreaWidth;
constexpr int AreaHeight = WindowAreaHeight;

// Negative timeouts still come back this often, so the caller's loop stays in charge.
constexpr int MaxWaitMs = 1000;
// Room left around the initial window for its frame and the desktop's panels.
constexpr int ScreenMargin = 64;
// How long the title shows a passing message (the screenshot's file name), and one that says
// something did not work, which is read more slowly.
constexpr int64_t TitleMessageMs = 2000;
constexpr int64_t TitleFailureMs = 5000;

// SDL's scan codes are the USB HID keyboard usages the key mapping is written in.
static_assert(SDL_SCANCODE_A == 4 && SDL_SCANCODE_0 == 39 && SDL_SCANCODE_F1 == 58 &&
              SDL_SCANCODE_PAUSE == 72 && SDL_SCANCODE_UP == 82 && SDL_SCANCODE_KP_PERIOD == 99);

class WindowDevice final : public Device {
 public:
  explicit WindowDevice(SDL_Window* window) : Window(window) {
    WatchProcessOutput([this](std::string_view text) { ShowOutputInBox(text); });
  }
  // No SDL_Quit: it closes SDL's second X connection, which may still hold the server's answer
  // to a wake-up message sent to the window just destroyed, and Xlib's default handler turns that
  // answer into exit status 1. The device is closed only as the process ends, which frees the rest.
  ~WindowDevice() override {
    WatchProcessOutput(nullptr);
    SDL_DestroyWindow(Window);
  }
  WindowDevice(const WindowDevice&) = delete;
  WindowDevice& operator=(const WindowDevice&) = delete;

  bool HasGraphics() override { return true; }
  void Present(const Screen& screen) override;
  void WaitInput(int64_t timeoutMs, InputSink& sink) override;
  // No sound device is opened for one beep; the window asks for attention instead.
  void Beep() override { SDL_FlashWindow(Window, SDL_FLASH_BRIEFLY); }

 private:
  void ShowOutputInBox(std::string_view text);
  bool SurfaceChanged();
  void Layout();
  SDL_Rect DrawRect(const SDL_Rect& source);
  void RedrawAll();
  void Handle(const SDL_Event& event, InputSink& sink, bool& delivered);
  void HandleKey(const SDL_KeyboardEvent& key, InputSink& sink, bool& delivered);
  void SaveScreenshot(bool animation);
  void ShowTitleFor(const std::string& text, int64_t ms);
  void ToggleFullScreen();

  SDL_Window* Window;

  // What the window shows, at native size: one colour index per pixel and their colours.
  std::vector<uint8_t> Frame;
  int FrameWidth = 0, FrameHeight = 0;
  std::array<Rgb, 16> FramePalette{};
  std::vector<uint8_t> TextFrame;  // the text screen is drawn here before it is compared

  // Where the frame goes in the window surface.
  SDL_Surface* Surface = nullptr;
  int SurfaceWidth = 0, SurfaceHeight = 0;
  WindowLayout Fit;
  std::vector<uint8_t> RowIndices;
  std::array<uint32_t, 16> Colours{};

  bool NeedRedraw = false;  // the window was resized: lay out and draw everything again
  bool NeedUpdate = false;  // the window was uncovered: send the surface again
  bool DropText = false;    // the text of the key just pressed is not typed text
  int64_t TitleUntil = 0;   // when a passing message in the title gives way to the name again
  std::vector<PixelRect> Changed;
  std::vector<SDL_Rect> Sent;

  // The display since it began, for Shift+PrintScreen.
  Recording Shown;
};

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
  Fit = FitWindow(SurfaceWidth, SurfaceHeight, FrameWidth, FrameHeight);
  RowIndices.resize(static_cast<std::size_t>(Fit.DestWidth));
  for (std::size_t i = 0; i < Colours.size(); ++i)
    Colours[i] =
        SDL_MapRGB(Surface->format, FramePalette[i].R, FramePalette[i].G, FramePalette[i].B);
}

template <typename Pixel>
void StoreRow(uint8_t* out, const uint8_t* indices, int count,
              const std::array<uint32_t, 16>& colours) {
  auto* pixels = reinterpret_cast<Pixel*>(out);
  for (int i = 0; i < count; ++i) pixels[i] = static_cast<Pixel>(colours[indices[i] & 15]);
}

// Writes the part of the surface that shows the source rectangle; returns that part.
SDL_Rect WindowDevice::DrawRect(const SDL_Rect& source) {
  const PixelRect d = DestinationOf({source.x, source.y, source.w, source.h}, Fit);
  if (d.W <= 0 || d.H <= 0) return {0, 0, 0, 0};
  const int left = d.X, right = d.X + d.W, top = d.Y, bottom = d.Y + d.H;
  const int bytes = Surface->format->BytesPerPixel;
  const int pitch = Surface->pitch;
  auto* base = static_cast<uint8_t*>(Surface->pixels);
  const std::size_t rowBytes = static_cast<std::size_t>((right - left) * bytes);
  for (int y = top; y < bottom; ++y) {
    uint8_t* out = base + (Fit.OriginY + y) * pitch + (Fit.OriginX + left) * bytes;
    const auto row = static_cast<std::size_t>(y);
    if (y > top && Fit.RowFirst[row] == Fit.RowFirst[row - 1] &&
        Fit.RowCount[row] == Fit.RowCount[row - 1]) {
      std::memcpy(out, out - pitch, rowBytes);
      continue;
    }
    const int count = right - left;
    ScaleRow(Frame.data(), FrameWidth, Fit, y, left, right, RowIndices.data());
    const uint8_t* in = RowIndices.data();
    switch (bytes) {
      case 4:
        StoreRow<uint32_t>(out, in, count, Colours);
        break;
      case 2:
        StoreRow<uint16_t>(out, in, count, Colours);
        break;
      case 1:
        StoreRow<uint8_t>(out, in, count, Colours);
        break;
      default:
        for (int i = 0; i < count; ++i)
          std::memcpy(out + i * bytes, &Colours[in[i] & 15], static_cast<std::size_t>(bytes));
    }
  }
  return {Fit.OriginX + left, Fit.OriginY + top, right - left, bottom - top};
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
  if (GifSupported()) RecordPresent(Shown, NowMs(), screen);
  const ShownPicture shown = PictureToShow(screen, TextFrame);
  const uint8_t* source = shown.Pixels;
  const int width = shown.Width, height = shown.Height;
  const std::array<Rgb, 16>* palette = shown.Palette;

  const bool surfaceChanged = SurfaceChanged();
  if (!Surface) return;
  if (surfaceChanged || width != FrameWidth || height != FrameHeight || *palette != FramePalette) {
    FrameWidth = width;
    FrameHeight = height;
    FramePalette = *palette;
    Frame.assign(source, source + static_cast<std::size_t>(width * height));
    RedrawAll();
    return;
  }

  FindChangedRects(source, Frame.data(), width, height, Changed);
  if (Changed.empty()) return;

  if (SDL_MUSTLOCK(Surface) && SDL_LockSurface(Surface) != 0) return;
  Sent.clear();
  for (const PixelRect& r : Changed) {
    SDL_Rect d = DrawRect({r.X, r.Y, r.W, r.H});
    if (d.w > 0 && d.h > 0) Sent.push_back(d);
  }
  if (SDL_MUSTLOCK(Surface)) SDL_UnlockSurface(Surface);
  if (!Sent.empty())
    SDL_UpdateWindowSurfaceRects(Window, Sent.data(), static_cast<int>(Sent.size()));
}

void WindowDevice::HandleKey(const SDL_KeyboardEvent& key, InputSink& sink, bool& delivered) {
  if (key.keysym.scancode == SDL_SCANCODE_PRINTSCREEN) {
    SaveScreenshot((key.keysym.mod & KMOD_SHIFT) != 0);
    return;
  }
  // Full screen for a projector, and back; the program never sees these keys.
  const SDL_Scancode code = key.keysym.scancode;
  if (code == SDL_SCANCODE_F11 ||
      ((key.keysym.mod & KMOD_ALT) &&
       (code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER))) {
    if (!key.repeat) ToggleFullScreen();
    return;
  }
  const unsigned mod = key.keysym.mod;
  WindowKeyPress press;
  press.Usage = key.keysym.scancode;
  // Keycodes below SDLK_SCANCODE_MASK are the characters the layout prints on the key.
  if ((key.keysym.sym & SDLK_SCANCODE_MASK) == 0 && key.keysym.sym > 0)
    press.Symbol = static_cast<char32_t>(key.keysym.sym);
  press.Modifiers = ((mod & KMOD_SHIFT) ? KeyShift : 0u) | ((mod & KMOD_CTRL) ? KeyCtrl : 0u) |
                    ((mod & KMOD_ALT) ? KeyAlt : 0u);
  press.LeftAlt = mod & KMOD_LALT;
  press.NumLock = mod & KMOD_NUM;
  const WindowKeyResult result = MapWindowKey(press);
  DropText = result.DropText;
  if (result.Deliver) {
    sink.Deliver(result.Event);
    delivered = true;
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
      // UTF-8; characters that are not typed text here are dropped.
      if (DropText) break;
      const std::string_view text(event.text.text);
      char32_t c = 0;
      uint8_t code = 0;
      for (std::size_t i = 0; i < text.size();) {
        if (DecodeUtf8(text, i, c) && TypedTextCode(c, code)) {
          sink.Deliver({InputKind::Key, code, 0});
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
    if (TitleUntil != 0 && NowMs() >= TitleUntil) {
      TitleUntil = 0;
      SDL_SetWindowTitle(Window, "matrix-plane");
    }
    int64_t left = limit - (NowMs() - start);
    if (delivered || left <= 0) return;
    if (TitleUntil != 0) left = std::min(left, TitleUntil - NowMs());
    if (SDL_WaitEventTimeout(&event, static_cast<int>(std::max<int64_t>(left, 1))))
      Handle(event, sink, delivered);
  }
}

// The picture as shown, at native size, into a new file in the current directory; with animation
// the display from its start up to now as a GIF, each frame for as long as it was on the screen.
// Success and failure both show in the title, where the user looks: standard error is not read
// when the program was started from the desktop.
void WindowDevice::SaveScreenshot(bool animation) {
  std::vector<uint8_t> bytes;
  if (animation) {
    if (!GifSupported()) {
      const std::string why = "cannot save a GIF: this build was made without giflib";
      WriteDiagnostic(why);
      ShowTitleFor("matrix-plane: " + why, TitleFailureMs);
      return;
    }
    bytes = EncodeGif(Shown, NowMs(), 1, 1);  // nothing at the prompts: no display to save
  } else if (!Frame.empty()) {
    bytes = EncodePng(FrameWidth, FrameHeight, Frame.data(), FramePalette);
  }
  if (bytes.empty()) return;
  const time_t now = time(nullptr);
  const std::string_view whole(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::string name;
  FileWriteResult result;
  // An existing picture is never overwritten, even by another copy of the program; the file has
  // its name only once it is whole.
  for (int n = 1; n < 1000; ++n) {
    name = PictureName(now, n, animation ? "gif" : "png");
    result = WriteWholeFile(name, whole, false);
    if (result.Outcome != FileWrite::Exists) break;
  }
  if (result.Outcome == FileWrite::Written) {
    ShowTitleFor("matrix-plane: saved " + name, TitleMessageMs);
    return;
  }
  const std::string why =
      "cannot save " + name + ": " +
      (result.Outcome == FileWrite::Exists ? std::string("every name of this second is taken")
                                           : result.Reason);
  WriteDiagnostic(why);
  ShowTitleFor("matrix-plane: " + why, TitleFailureMs);
}

void WindowDevice::ShowTitleFor(const std::string& text, int64_t ms) {
  SDL_SetWindowTitle(Window, text.c_str());
  TitleUntil = NowMs() + ms;
}

// Full screen at the desktop's own size: the picture keeps its 4:3 shape at a whole scale, with
// black bars, as in a window. Where no window manager would make the window fill the screen, the
// window stays as it is: SDL would draw for the screen's size into the window's.
void WindowDevice::ToggleFullScreen() {
  const bool full =
      (SDL_GetWindowFlags(Window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (!full && !DisplayGrantsFullScreen(Window)) {
    ShowTitleFor("matrix-plane: no full screen here (no window manager offers it)", TitleFailureMs);
    return;
  }
  SDL_SetWindowFullscreen(Window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  NeedRedraw = true;
}

// Started from a launcher (neither standard input nor standard output a terminal), standard
// output goes nowhere anybody reads: the message is shown in a box too, before the program ends.
// From a terminal, with the output sent to a file, nobody should have to dismiss a box.
void WindowDevice::ShowOutputInBox(std::string_view text) {
  if (isatty(STDIN_FILENO) || isatty(STDOUT_FILENO)) return;
  std::string message(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "matrix-plane", message.c_str(), Window);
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

// Why SDL opened no window on the display named, in the user's words; SDL's own only where they
// add something ("x11 not available" means that the display could not be opened).
std::string DisplayRefused(const std::string& display, const char* driver) {
  const std::string said = SDL_GetError();
  std::string why = "the display " + Printable(display) + " could not be opened";
  if (!said.empty() && said != std::string(driver) + " not available")
    why += " (SDL: " + Printable(said) + ")";
  return why;
}

// The window, or nullptr with why set to why not.
std::unique_ptr<Device> OpenSdlWindow(std::string& why) {
  // With no display named SDL is not asked at all: its probes take time, and on a text console its
  // KMSDRM driver would take the screen from the terminal, which the terminal device serves.
  const char* xDisplay = std::getenv("DISPLAY");
  const char* waylandDisplay = std::getenv("WAYLAND_DISPLAY");
  const bool x = xDisplay != nullptr, wayland = waylandDisplay != nullptr;
  const char* named = std::getenv("SDL_VIDEODRIVER");
  if (!named) {
    if (!x && !wayland) {
      why = "no display is named (DISPLAY is not set)";
      return nullptr;
    }
    // Only the display that is named: an unreachable X display is then not followed by a Wayland
    // probe that complains on standard error.
    if (x != wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, x ? "x11" : "wayland");
  }
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl-C and kill keep their usual meaning
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_APP_NAME, "matrix-plane");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    if (named)
      why = "SDL's video driver " + Printable(named) +
            " could not start (SDL: " + Printable(SDL_GetError()) + ")";
    else if (x && !wayland)
      why = DisplayRefused(xDisplay, "x11");
    else if (wayland && !x)
      why = DisplayRefused(waylandDisplay, "wayland");
    else
      why = "neither the display " + Printable(xDisplay) + " nor " + Printable(waylandDisplay) +
            " could be opened (SDL: " + Printable(SDL_GetError()) + ")";
    return nullptr;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
      std::strcmp(driver, "evdev") == 0) {
    why = "SDL's video driver " + Printable(driver ? driver : "(none)") + " shows no window";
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
    why = "the display gave no window (SDL: " + Printable(SDL_GetError()) + ")";
    SDL_Quit();
    return nullptr;
  }
  // The window manager keeps the whole picture; where there is none, a smaller window shrinks it.
  SDL_SetWindowMinimumSize(window, AreaWidth, AreaHeight);
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface) {
    why = "the window has no surface to draw on (SDL: " + Printable(SDL_GetError()) + ")";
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

}  // namespace

// The module's entry point (window/module.h).
extern "C" Device* MatrixPlaneOpenWindow(std::string* problem) {
  std::string why;
  std::unique_ptr<Device> device = OpenSdlWindow(why);
  if (!device && problem) *problem = why;
  return device.release();
}
