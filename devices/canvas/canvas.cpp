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
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "canvas/link.h"
#include "canvas/touch_input.h"
#include "device/palette.h"
#include "device/screen_text.h"
#include "picture/changed_rects.h"
#include "picture/picture_name.h"
#include "picture/pixel_rect.h"
#include "picture/png.h"
#include "picture/text_raster.h"
#include "process/output.h"

namespace {

constexpr int AreaWidth = 640;
constexpr int AreaHeight = 480;

CanvasDevice* PageCanvas = nullptr;

// The picture's accessible name at the text screen, whose rows the mirror reads out.
constexpr const char* TextScreenName = "The program's text screen; its text is read out below";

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
  if (!Running) return false;
  if ((key.Modifiers & PageInField) != 0 && FieldKeepsKey(key, !FieldText.empty())) return false;
  if (!TranslatePageKey(key, event)) return false;
  if (event) Queue(*event);
  FieldText.clear();
  return true;
}

bool CanvasDevice::Pasted(char32_t character, bool first) {
  if (!Running || Pending.size() >= TypeAheadLimit) return false;
  const bool lineFeedOfCr = !first && PastedCr && character == '\n';
  PastedCr = character == '\r';
  if (!lineFeedOfCr) Type(character);
  FieldText.clear();
  return true;
}

bool CanvasDevice::Stop() {
  if (!Running) return false;
  Queue({InputKind::Break, 0, 0});
  FieldText.clear();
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
  if (timeoutMs < 0) KeyAwaited();
  if (timeoutMs < 0 || timeoutMs >= FrameIntervalMs() || !EverShown ||
      NowMs() - ShownAtMs >= FrameIntervalMs())
    Show();
  Host.Wait(timeoutMs < 0 ? -1 : static_cast<int>(std::min<int64_t>(timeoutMs, INT_MAX)));
  Deliver(sink);
}

void CanvasDevice::Present(const Screen& screen) {
  const bool graphics = ShowsGraphicsFrame(screen);
  Mirror(screen);
  if (!screen.Graphics && Showing != Stage::Text) TextScreenShows();
  GraphicsShown = screen.Graphics;
  const int width = graphics ? screen.Width : TextFrameWidth;
  const int height = graphics ? screen.Height : TextFrameHeight;
  Layout layout;
  layout.Width = std::max(AreaWidth, width);
  layout.Height = std::max(AreaHeight, height);
  layout.PictureX = (layout.Width - width) / 2;
  layout.PictureY = (layout.Height - height) / 2;
  layout.PictureWidth = width;
  layout.PictureHeight = height;
  layout.Palette = graphics ? screen.Palette : StandardPalette;
  if (!(layout == Placed)) {
    Placed = layout;
    Pixels.assign(static_cast<std::size_t>(layout.Width * layout.Height), 0);
    Whole = true;
    Dirty.clear();
    Looks.fill(0);  // the frame is colour 0 throughout, as every cell of that look
  } else if (!graphics && FrameDrawn) {
    Looks.fill(~uint32_t{0});  // the graphics frame was drawn over the cells: all are drawn
  }
  FrameDrawn = graphics;
  PlaceCaret(screen);
  uint8_t* picture = Pixels.data() + (layout.PictureY * layout.Width + layout.PictureX);
  Found.clear();
  if (graphics) {
    FindChangedRects(screen.Pixels.data(), static_cast<std::size_t>(width), picture,
                     static_cast<std::size_t>(layout.Width), width, height, Found);
  } else {
    // Only the cells that changed since the last present: the text screen changes by a line or a
    // character at a time, and at start only the prompt is not blank.
    RasterChangedText(screen, Looks, picture, static_cast<std::size_t>(layout.Width), Found);
  }
  for (const PixelRect& r : Found)
    Dirty.push_back({layout.PictureX + r.X, layout.PictureY + r.Y, r.W, r.H});
  // Many presents with no wait between them: the next drawing sends the whole canvas instead (the
  // rectangles kept as the one around them all, for the first drawing's).
  if (Dirty.size() > 1000) {
    const PixelRect all = BoundingRect(Dirty);
    Dirty.assign(1, all);
    Whole = true;
  }
}

// Puts on the canvas what was presented since it was last drawn: all of it after a change of the
// layout or the colours, else the rectangles that changed.
void CanvasDevice::Show() {
  if (Whole) {
    Host.Size(Placed.Width, Placed.Height);
    if (!EverShown && Placed.Palette[0] == Rgb{0, 0, 0}) {
      // A canvas never drawn on is black: only what is not needs sending. At start that is the
      // first prompt instead of the whole area, whose conversion and copies were most of the
      // time from the module's start to the prompt.
      SendAllButBlack();
    } else {
      Send(0, 0, Placed.Width, Placed.Height);
    }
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

// The smallest rectangle holding every pixel that is not colour 0, sent. Only what the presents
// since the layout was placed changed can be (the picture started as colour 0).
void CanvasDevice::SendAllButBlack() {
  const PixelRect touched = BoundingRect(Dirty);
  int left = Placed.Width, right = -1, top = Placed.Height, bottom = -1;
  for (int y = touched.Y; y < touched.Y + touched.H; ++y) {
    const uint8_t* row = Pixels.data() + static_cast<std::size_t>(y * Placed.Width + touched.X);
    const uint8_t* end = row + touched.W;
    const uint8_t* first = std::find_if(row, end, [](uint8_t p) { return p != 0; });
    if (first == end) continue;
    const uint8_t* last =
        std::find_if(std::make_reverse_iterator(end), std::make_reverse_iterator(row),
                     [](uint8_t p) { return p != 0; })
            .base() -
        1;
    left = std::min(left, touched.X + static_cast<int>(first - row));
    right = std::max(right, touched.X + static_cast<int>(last - row));
    top = std::min(top, y);
    bottom = y;
  }
  if (bottom >= 0) Send(left, top, right - left + 1, bottom - top + 1);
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

// A stretch of the text screen begins: its prompt is yet to be told, and the picture is named
// for it.
void CanvasDevice::TextScreenShows() {
  Showing = Stage::Text;
  PromptTold = false;
  Host.Describe(TextScreenName, "");
}

// Told once for each stretch of the text screen (the program waits there at its prompts) and
// once for each display, at its final key: each time the program first waits for a key there.
// The trace's own delays are no such wait, so nothing is said while it is drawn.
void CanvasDevice::KeyAwaited() {
  if (Showing == Stage::Text && !PromptTold) {
    PromptTold = true;
    Host.Post("prompt", -1);
  } else if (Showing == Stage::Tracing) {
    Showing = Stage::Complete;
    Host.Announce((Shown + " The trace is complete: press a key to continue.").c_str());
    Host.Post("complete", -1);
  }
}

void CanvasDevice::DisplayStarts(const std::string& shortText, const std::string& longText) {
  Showing = Stage::Tracing;
  Shown = shortText;
  Host.Describe(shortText.c_str(), longText.c_str());
  Host.Announce("The display begins; a key hurries its trace.");
  Host.Post("display", -1);
  // After the link's last matrix the user types: the note no longer says which one shows.
  if (LinkNoted && !TypedSinceDisplay) {
    LinkNoted = false;
    Host.Note("");
  }
  TypedSinceDisplay = false;
}

std::vector<std::string> CanvasDevice::LinkedMatrices() {
  std::vector<char> fragment(static_cast<std::size_t>(std::max(0, Host.Fragment(nullptr, 0))) + 1);
  Host.Fragment(fragment.data(), static_cast<int>(fragment.size()));
  const std::string_view text(fragment.data(), fragment.size() - 1);
  const std::optional<std::vector<std::string>> matrices = ::LinkedMatrices(text);
  Host.Note(matrices ? "" : RefusedLinkNote(text).c_str());
  LinkNoted = false;
  TypedSinceDisplay = false;
  LinkSize = matrices ? matrices->size() : 0;
  return matrices ? std::move(*matrices) : std::vector<std::string>{};
}

void CanvasDevice::MatrixTyped(std::size_t index) {
  TypedSinceDisplay = true;
  if (LinkSize < 2) return;
  LinkNoted = true;
  // As ints: the page has std::to_string of an int already (the end of a run).
  Host.Note(("matrix " + std::to_string(static_cast<int>(index + 1)) + " of " +
             std::to_string(static_cast<int>(LinkSize)))
                .c_str());
}

std::vector<uint8_t> CanvasDevice::PicturePng() {
  Show();
  if (Pixels.empty()) return {};
  const Layout& at = Placed;
  std::vector<uint8_t> picture(static_cast<std::size_t>(at.PictureWidth * at.PictureHeight));
  for (int y = 0; y < at.PictureHeight; ++y)
    std::memcpy(
        picture.data() + static_cast<std::size_t>(y * at.PictureWidth),
        Pixels.data() + static_cast<std::size_t>((at.PictureY + y) * at.Width + at.PictureX),
        static_cast<std::size_t>(at.PictureWidth));
  return EncodePng(at.PictureWidth, at.PictureHeight, picture.data(), at.Palette);
}

void CanvasDevice::SavePicture() {
  const std::vector<uint8_t> png = PicturePng();
  if (png.empty()) return;
  const std::string name = PictureName(std::time(nullptr), 1, "png");
  Host.Offer(name.c_str(), png.data(), static_cast<int>(png.size()));
}

void CanvasDevice::CopyPicture() {
  const std::vector<uint8_t> png = PicturePng();
  if (!png.empty()) Host.Copy(png.data(), static_cast<int>(png.size()));
}

void CanvasDevice::RunBegins() {
  Pending.clear();
  FieldText.clear();
  BreakPending = false;
  Running = true;
  TextScreenShows();
  Host.RunBegins();
}

void CanvasDevice::RunEnds(int status, const std::string& output) {
  Show();
  Running = false;
  // std::to_string, not snprintf: printf's formatter would be 8 KB of the page.
  const std::string message = "The program ended with exit status " + std::to_string(status) + ".";
  Host.RunEnds(status, message.c_str(), output.c_str());
  Host.Announce(message.c_str());
  Host.Post("ended", status);
  Host.WaitRunAgain();
}

// ---- Touch screens ----

int CanvasDevice::FieldInput(std::string_view text) {
  if (!Running) {
    FieldText = text;
    return 0;
  }
  struct Typed final : InputSink {
    explicit Typed(CanvasDevice& canvas) : Canvas(canvas) {}
    void Deliver(const InputEvent& key) override {
      Canvas.Queue(key);
      Any = true;
    }
    CanvasDevice& Canvas;
    bool Any = false;
  } typed(*this);
  const bool emptied = FieldChangeKeys(FieldText, text, typed) || GraphicsShown;
  FieldText = emptied ? std::string_view() : text;
  return (typed.Any ? FieldTook : 0) | (emptied ? FieldEmptied : 0);
}

bool CanvasDevice::KeyRowPressed(int index) {
  const PageKey* key = KeyRowKey(index);
  return key != nullptr && KeyDown(*key);
}

bool CanvasDevice::PictureTapped() {
  if (!Running || !GraphicsShown) return false;
  Type(' ');
  FieldText.clear();
  return true;
}

// The field sits on the text cursor's cell, so that the browser keeps the line being typed in
// view above the on-screen keyboard.
void CanvasDevice::PlaceCaret(const Screen& screen) {
  int x = -1, y = -1;
  if (!screen.Graphics) {
    x = Placed.PictureX + screen.CursorColumn * TextCellWidth;
    y = Placed.PictureY + screen.CursorRow * TextCellHeight;
  }
  if (x == CaretX && y == CaretY) return;
  CaretX = x;
  CaretY = y;
  Host.Caret(x, y);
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
