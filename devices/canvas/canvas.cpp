// The canvas device (see canvas/canvas.h).
//
// Only the rows and columns that changed since the canvas was last drawn are sent: a frame of the
// trace changes by a few pixels, and whole frames would cost the browser several times the CPU
// the trace may take. The canvas is drawn when the program waits (nothing of the page changes on
// screen before the program lets the browser run): at once before a wait for a key or a long
// delay, and at most once a FrameIntervalMs while the program only pauses briefly.
//
// Waits never poll: the host suspends the program until a key arrives or one timer ends the wait,
// so a page waiting for a key runs nothing at all.
#include "canvas/canvas.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/screen_text.h"
#include "picture/changed_rects.h"
#include "picture/picture_name.h"
#include "picture/png.h"
#include "picture/text_raster.h"
#include "process/output.h"

namespace {

constexpr int AreaWidth = 640;
constexpr int AreaHeight = 480;

CanvasDevice* PageCanvas = nullptr;

// The standard output of the run in progress, shown under the canvas when it ends.
std::string RunOutput;
void CaptureRunOutput(std::string_view text) {
  RunOutput.append(text);
}

}  // namespace

CanvasDevice::CanvasDevice(const CanvasHost& host) : Host(host) {
  Host.Start();
}

CanvasDevice::~CanvasDevice() {
  if (PageCanvas == this) PageCanvas = nullptr;
}

void CanvasDevice::Queue(const InputEvent& event) {
  if (event.Kind == InputKind::Break)
    BreakPending = true;
  else if (Pending.size() < TypeAheadLimit)
    Pending.push_back(event);
}

void CanvasDevice::Type(char32_t character) {
  if (const std::optional<InputEvent> event = TypedCharacter(character)) Queue(*event);
}

bool CanvasDevice::KeyDown(const PageKey& key) {
  std::optional<InputEvent> event;
  if (!Running || !TranslatePageKey(key, event)) return false;
  if (event) Queue(*event);
  return true;
}

bool CanvasDevice::Pasted(char32_t character, bool first) {
  if (!Running || Pending.size() >= TypeAheadLimit) return false;
  const bool lineFeedOfCr = !first && PastedCr && character == '\n';
  PastedCr = character == '\r';
  if (!lineFeedOfCr) Type(character);
  return true;
}

bool CanvasDevice::Stop() {
  if (!Running) return false;
  Queue({InputKind::Break, 0, 0});
  return true;
}

bool CanvasDevice::Deliver(InputSink& sink) {
  const bool any = !Pending.empty() || BreakPending;
  for (; !Pending.empty(); Pending.pop_front()) sink.Deliver(Pending.front());
  if (BreakPending) sink.Deliver({InputKind::Break, 0, 0});
  BreakPending = false;
  return any;
}

void CanvasDevice::WaitInput(int64_t timeoutMs, InputSink& sink) {
  if (Deliver(sink) || timeoutMs == 0) return;
  if (timeoutMs < 0 || timeoutMs >= FrameIntervalMs() || !EverShown ||
      NowMs() - ShownAtMs >= FrameIntervalMs())
    Show();
  Host.Wait(timeoutMs < 0 ? -1 : static_cast<int>(std::min<int64_t>(timeoutMs, INT_MAX)));
  Deliver(sink);
}

void CanvasDevice::Present(const Screen& screen) {
  const ShownPicture picture = PictureToShow(screen, TextFrame);
  Mirror(screen);
  Layout layout;
  layout.Width = std::max(AreaWidth, picture.Width);
  layout.Height = std::max(AreaHeight, picture.Height);
  layout.PictureX = (layout.Width - picture.Width) / 2;
  layout.PictureY = (layout.Height - picture.Height) / 2;
  layout.PictureWidth = picture.Width;
  layout.PictureHeight = picture.Height;
  layout.Palette = *picture.Palette;
  if (!(layout == Placed)) {
    Placed = layout;
    Pixels.assign(static_cast<std::size_t>(layout.Width * layout.Height), 0);
    Whole = true;
  }
  FindChangedRects(picture.Pixels, static_cast<std::size_t>(picture.Width),
                   Pixels.data() + (layout.PictureY * layout.Width + layout.PictureX),
                   static_cast<std::size_t>(layout.Width), picture.Width, picture.Height, Found);
  if (Whole) return;
  for (const PixelRect& r : Found)
    Dirty.push_back({layout.PictureX + r.X, layout.PictureY + r.Y, r.W, r.H});
  // Many presents with no wait between them: the next drawing sends the whole canvas instead.
  if (Dirty.size() > 1000) Whole = true;
}

// Puts on the canvas what was presented since it was last drawn: all of it after a change of the
// layout or the colours, else the rectangles that changed.
void CanvasDevice::Show() {
  if (Whole) {
    Host.Size(Placed.Width, Placed.Height);
    Send(0, 0, Placed.Width, Placed.Height);
  } else if (Dirty.empty()) {
    return;
  } else {
    for (const PixelRect& r : Dirty) Send(r.X, r.Y, r.W, r.H);
  }
  Whole = false;
  Dirty.clear();
  EverShown = true;
  ShownAtMs = NowMs();
}

void CanvasDevice::Send(int x, int y, int width, int height) {
  Rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  uint8_t* out = Rgba.data();
  for (int row = y; row < y + height; ++row) {
    const uint8_t* in = Pixels.data() + static_cast<std::size_t>(row * Placed.Width + x);
    for (int i = 0; i < width; ++i) {
      const Rgb& colour = Placed.Palette[in[i] & 15];
      *out++ = colour.R;
      *out++ = colour.G;
      *out++ = colour.B;
      *out++ = 255;
    }
  }
  Host.Draw(x, y, width, height, Rgba.data());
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
  Host.Mirror(text.c_str());
}

void CanvasDevice::SavePicture() {
  Show();
  if (Pixels.empty()) return;
  const Layout& at = Placed;
  std::vector<uint8_t> picture(static_cast<std::size_t>(at.PictureWidth * at.PictureHeight));
  for (int y = 0; y < at.PictureHeight; ++y)
    std::memcpy(
        picture.data() + static_cast<std::size_t>(y * at.PictureWidth),
        Pixels.data() + static_cast<std::size_t>((at.PictureY + y) * at.Width + at.PictureX),
        static_cast<std::size_t>(at.PictureWidth));
  const std::vector<uint8_t> png =
      EncodePng(at.PictureWidth, at.PictureHeight, picture.data(), at.Palette);
  if (png.empty()) return;
  const std::string name = PictureName(std::time(nullptr), 1, "png");
  Host.Offer(name.c_str(), png.data(), static_cast<int>(png.size()));
}

void CanvasDevice::RunBegins() {
  Pending.clear();
  BreakPending = false;
  Running = true;
  Host.RunBegins();
}

void CanvasDevice::RunEnds(int status, const std::string& output) {
  Show();
  Running = false;
  char message[64];
  std::snprintf(message, sizeof message, "The program ended with exit status %d.", status);
  Host.RunEnds(status, message, output.c_str());
  Host.WaitRunAgain();
}

void RunOnCanvas(const CanvasHost& host, int (*program)()) {
  auto device = std::make_unique<CanvasDevice>(host);
  CanvasDevice& canvas = *device;
  UseDevice(std::move(device));
  PageCanvas = &canvas;
  CaptureProcessOutput(CaptureRunOutput);
  for (;;) {
    RunOutput.clear();
    canvas.RunBegins();
    const int status = program();
    canvas.RunEnds(status, RunOutput);
  }
}

CanvasDevice* CanvasInUse() {
  return PageCanvas;
}
