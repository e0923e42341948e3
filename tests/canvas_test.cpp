// The canvas device on a fake page: the keys it takes from the page and what they give, when and
// what it draws, the screen reader's text, the saved picture and the page's runs.
#include "canvas/canvas.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "canvas/page_keys.h"
#include "device/palette.h"
#include "fake_page.h"
#include "harness.h"
#include "picture/png.h"
#include "picture/text_raster.h"

namespace {

// An event as text: "65" for a code, "0:59" for a scan code, "break", or "-" for none.
std::string Describe(const std::optional<InputEvent>& event) {
  if (!event) return "-";
  if (event->Kind == InputKind::Break) return "break";
  if (event->Code == 0) return "0:" + std::to_string(event->Scan);
  return std::to_string(event->Code);
}

struct KeyCase {
  const char* Key;
  const char* Code;
  unsigned Modifiers;
  bool Taken;
  const char* Gives;
};

TEST(PageKeys, EachKeyIsTheProgramsOrTheBrowsers) {
  constexpr unsigned S = KeyShift, C = KeyCtrl, A = KeyAlt;
  const KeyCase cases[] = {
      {"a", "KeyA", 0, true, "97"},
      {"A", "KeyA", S, true, "65"},
      {"a", "KeyA", C, true, "1"},
      {"a", "KeyQ", C, true, "1"},  // AZERTY: Ctrl and the layout's letter, wherever it is
      {"m", "Semicolon", C, true, "13"},
      {"x", "KeyX", A, true, "0:45"},
      {"x", "KeyX", C | A, true, "0:45"},  // Alt wins over Ctrl
      {"c", "KeyC", C, true, "3"},         // Ctrl+C is a key, not Ctrl-Break
      {"\xc3\xa9", "Digit2", 0, true, "233"},
      {"\xe2\x82\xac", "KeyE", C | A | PageAltGraph, true, "-"},  // AltGr's euro: not Latin-1
      {"@", "Digit0", C | A | PageAltGraph, true, "64"},
      {"Enter", "Enter", 0, true, "13"},
      {"Enter", "NumpadEnter", 0, true, "13"},
      {"Enter", "Enter", C, true, "10"},
      {"Escape", "Escape", 0, true, "27"},
      {"Backspace", "Backspace", 0, true, "8"},
      {"Tab", "Tab", 0, true, "9"},
      {"Tab", "Tab", S, true, "0:15"},
      {"F1", "F1", 0, true, "0:59"},
      {"F1", "F1", S, true, "0:84"},
      {"ArrowUp", "ArrowUp", 0, true, "0:72"},
      {"ArrowUp", "Numpad8", 0, true, "0:72"},  // the keypad without Num Lock
      {"8", "Numpad8", 0, true, "56"},          // and with it
      {"ArrowLeft", "ArrowLeft", C, true, "0:115"},
      {"1", "Digit1", C, true, "-"},  // the PC has no code for it, the browser no use
      {"Pause", "Pause", C, true, "break"},
      {"Cancel", "Pause", C, true, "break"},
      {"Pause", "Pause", 0, true, "-"},
      // The browser's own.
      {"v", "KeyV", C, false, "-"},
      {"r", "KeyR", C, false, "-"},
      {"R", "KeyR", C | S, false, "-"},
      {"I", "KeyI", C | S, false, "-"},
      {"F5", "F5", 0, false, "-"},
      {"F12", "F12", 0, false, "-"},
      {"Tab", "Tab", C, false, "-"},
      {"PageDown", "PageDown", C, false, "-"},
      {"+", "Equal", C | S, false, "-"},
      {"0", "Digit0", C, false, "-"},
      {"a", "KeyA", PageMeta, false, "-"},
      {"Insert", "Insert", S, false, "-"},
      {"Insert", "Insert", S | C, false, "-"},
      {"Insert", "Insert", S | C | A, true, "0:162"},
      {"ArrowLeft", "ArrowLeft", A, false, "-"},
      {"F4", "F4", A, false, "-"},
      // Nobody's: composing, modifiers alone, keys the PC does not have.
      {"a", "KeyA", PageComposing, false, "-"},
      {"Shift", "ShiftLeft", S, false, "-"},
      {"AudioVolumeUp", "AudioVolumeUp", 0, false, "-"},
  };
  for (const KeyCase& c : cases) {
    std::optional<InputEvent> event;
    const bool taken = TranslatePageKey({c.Key, c.Code, c.Modifiers}, event);
    EXPECT_EQ(taken, c.Taken) << c.Key << " " << c.Code << " " << c.Modifiers;
    EXPECT_EQ(Describe(event), c.Gives) << c.Key << " " << c.Code << " " << c.Modifiers;
  }
}

class CanvasTest : public testing::Test {
 protected:
  struct Collect final : InputSink {
    void Deliver(const InputEvent& event) override { Events.push_back(event); }
    std::vector<InputEvent> Events;
  };
  std::vector<InputEvent> Take() {
    Collect sink;
    Canvas.WaitInput(0, sink);
    return sink.Events;
  }
  static Screen Graphics() {
    Screen screen;
    screen.Graphics = true;
    screen.Width = 640;
    screen.Height = 480;
    screen.Palette = StandardPalette;
    screen.Pixels.assign(640 * 480, 0);
    return screen;
  }
  void Wait(int64_t ms) {
    Collect sink;
    Canvas.WaitInput(ms, sink);
  }

  FakePage Page;
  CanvasDevice Canvas{FakePage::Host()};
};

TEST_F(CanvasTest, KeysArriveOnlyWhileARunGoesOnAndBreakIsNeverDropped) {
  EXPECT_TRUE(Page.Started);
  EXPECT_FALSE(Canvas.KeyDown({"a", "KeyA", 0}));  // before the run: the browser's
  EXPECT_FALSE(Canvas.Stop());
  Canvas.RunBegins();
  EXPECT_TRUE(Canvas.KeyDown({"a", "KeyA", 0}));
  EXPECT_FALSE(Canvas.KeyDown({"v", "KeyV", KeyCtrl}));
  EXPECT_TRUE(Canvas.Stop());
  std::vector<InputEvent> events = Take();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].Code, 'a');
  EXPECT_EQ(events[1].Kind, InputKind::Break);

  // A paste: CR LF, CR and LF are one Enter each, a tab is Tab, what cannot be shown is dropped;
  // a CR at the end of one paste and an LF at the start of the next are two.
  auto paste = [this](std::u32string_view text) {
    bool first = true;
    for (char32_t c : text) {
      if (!Canvas.Pasted(c, first)) return false;
      first = false;
    }
    return true;
  };
  ASSERT_TRUE(paste(U"1\r\n2\r3\n\t\u20ac\u00e9\r"));
  ASSERT_TRUE(paste(U"\n"));
  std::string codes;
  for (const InputEvent& e : Take()) codes += std::to_string(e.Code) + " ";
  EXPECT_EQ(codes, "49 13 50 13 51 13 9 233 13 13 ");

  // Held keys and pastes beyond the type-ahead are dropped, and the paste is told to stop; Stop
  // still arrives.
  EXPECT_FALSE(paste(std::u32string(2 * TypeAheadLimit, U'x')));
  EXPECT_TRUE(Canvas.KeyDown({"y", "KeyY", 0}));
  EXPECT_TRUE(Canvas.Stop());
  events = Take();
  ASSERT_EQ(events.size(), TypeAheadLimit + 1);
  EXPECT_EQ(events[TypeAheadLimit - 1].Code, 'x');
  EXPECT_EQ(events.back().Kind, InputKind::Break);

  // After the run ends nothing is taken, and a new run starts with nothing typed ahead.
  Canvas.KeyDown({"z", "KeyZ", 0});
  Page.RunAgainPresses = 1;
  Canvas.RunEnds(0, "");
  EXPECT_FALSE(Canvas.KeyDown({"a", "KeyA", 0}));
  EXPECT_FALSE(Canvas.Pasted('a', true));
  Canvas.RunBegins();
  EXPECT_TRUE(Take().empty());
}

TEST_F(CanvasTest, AWaitEndsAtItsTimeOrAtTheFirstEventTaken) {
  Canvas.RunBegins();
  Page.At(50, [this] { return Canvas.KeyDown({"v", "KeyV", KeyCtrl}); });  // not taken
  Page.At(70, [this] { return Canvas.KeyDown({"b", "KeyB", 0}); });
  Collect sink;
  Canvas.WaitInput(100, sink);
  EXPECT_EQ(Canvas.NowMs(), 70);
  ASSERT_EQ(sink.Events.size(), 1u);
  EXPECT_EQ(sink.Events[0].Code, 'b');
  Canvas.WaitInput(100, sink);
  EXPECT_EQ(Canvas.NowMs(), 170);
  EXPECT_EQ(sink.Events.size(), 1u);
}

TEST_F(CanvasTest, TheTraceIsDrawnAtMostOnceAFrameAndOnlyWhatChanged) {
  Screen screen = Graphics();
  screen.Pixels[10 * 640 + 10] = 15;
  Canvas.Present(screen);
  EXPECT_EQ(Page.Draws, 0);  // nothing before the program waits
  Wait(95);                  // the first wait shows it whole
  ASSERT_EQ(Page.Width, 640);
  ASSERT_EQ(Page.Height, 480);
  EXPECT_EQ(Page.Draws, 1);
  EXPECT_EQ(Page.Pixel(10, 10), 0xffffffu);

  // The trace's short delays: new points wait until a frame has passed since the last drawing.
  screen.Pixels[20 * 640 + 300] = 14;
  Canvas.Present(screen);
  Wait(94);  // 95 ms after the drawing: too soon
  EXPECT_EQ(Page.Draws, 1);
  screen.Pixels[400 * 640 + 30] = 14;
  Canvas.Present(screen);
  Wait(95);  // 189 ms: still too soon
  EXPECT_EQ(Page.Draws, 1);
  screen.Pixels[401 * 640 + 31] = 12;
  Canvas.Present(screen);
  Wait(95);  // 284 ms: all three points, and only a few pixels of the frame
  EXPECT_GT(Page.Draws, 1);
  EXPECT_LE(Page.DrawnPixels - 640 * 480, 8);
  EXPECT_EQ(Page.Pixel(300, 20), 0xffff55u);
  EXPECT_EQ(Page.Pixel(31, 401), 0xff5555u);

  // A longer wait, or a wait for a key, shows what is new at once.
  screen.Pixels[0] = 9;
  Canvas.Present(screen);
  Wait(190);
  EXPECT_EQ(Page.Pixel(0, 0), 0x5555ffu);
  screen.Pixels[1] = 9;
  Canvas.Present(screen);
  Page.At(0, [this] { return Canvas.Stop(); });  // ignored: no run; the wait goes on
  EXPECT_THROW(Wait(-1), PageIdle);
  EXPECT_EQ(Page.Pixel(1, 0), 0x5555ffu);
  EXPECT_EQ(Page.Waits.back(), -1);
}

TEST_F(CanvasTest, TheTextScreenSitsBetweenBarsAndAPaletteChangeRedrawsAll) {
  Screen text;
  text.Cells.fill(' ');
  const std::string line = "Enter first row of matrix: 1 2";
  std::copy(line.begin(), line.end(), text.Cells.begin());
  text.CursorColumn = static_cast<int>(line.size());
  Canvas.Present(text);
  Wait(1000);
  std::vector<uint8_t> frame;
  RasterText(text, frame);
  ASSERT_EQ(Page.Width, 640);
  ASSERT_EQ(Page.Height, 480);
  int wrong = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const bool bar = y < 40 || y >= 440;
      const Rgb want =
          bar ? Rgb{0, 0, 0}
              : StandardPalette[frame[static_cast<std::size_t>((y - 40) * 640 + x)] & 15];
      wrong += Page.Pixel(x, y) != static_cast<uint32_t>(want.R << 16 | want.G << 8 | want.B);
    }
  EXPECT_EQ(wrong, 0);

  // The graphics screen with other colours for the same indices: every pixel is sent again.
  Screen graphics = Graphics();
  graphics.Palette[0] = {10, 20, 30};
  Canvas.Present(graphics);
  const int64_t before = Page.DrawnPixels;
  Wait(1000);
  EXPECT_EQ(Page.DrawnPixels - before, 640 * 480);
  EXPECT_EQ(Page.Pixel(639, 479), 0x0a141eu);
}

TEST_F(CanvasTest, TheMirrorReadsTheScreenAndChangesOnlyWithIt) {
  Screen text;
  text.Cells.fill(' ');
  const std::string row0 = "Enter first row of matrix: 1\xe9\x01";
  std::copy(row0.begin(), row0.end(), text.Cells.begin());
  text.Cells[TextColumns + 3] = 'x';
  Canvas.Present(text);
  Canvas.Present(text);
  ASSERT_EQ(Page.Mirrors.size(), 1u);
  EXPECT_EQ(Page.Mirrors[0],
            "Enter first row of matrix: 1\xc3\xa9\n   x" + std::string(TextRows - 2, '\n'));
  Screen graphics = Graphics();
  graphics.Texts = {{0, 0, " 1.00 -2.0"}, {10, 10, "col1"}};
  Canvas.Present(graphics);
  ASSERT_EQ(Page.Mirrors.size(), 2u);
  EXPECT_EQ(Page.Mirrors[1], "Graphics screen:\n 1.00 -2.0\ncol1");
}

TEST_F(CanvasTest, SavePictureOffersThePresentedPictureAsAPng) {
  Canvas.SavePicture();  // nothing presented yet: nothing to offer
  EXPECT_TRUE(Page.Offers.empty());
  Screen screen = Graphics();
  for (int i = 0; i < 480; ++i) screen.Pixels[static_cast<std::size_t>(i * 641)] = 15;
  Canvas.Present(screen);
  Canvas.SavePicture();  // not yet on the canvas: it is drawn first
  ASSERT_EQ(Page.Offers.size(), 1u);
  EXPECT_EQ(Page.Pixel(5, 5), 0xffffffu);
  EXPECT_EQ(Page.Offers[0].Bytes, EncodePng(640, 480, screen.Pixels.data(), StandardPalette));
  const std::string& name = Page.Offers[0].Name;
  EXPECT_EQ(name.size(), std::string("matrix-plane-YYYYMMDD-HHMMSS.png").size()) << name;
  EXPECT_EQ(name.rfind("matrix-plane-", 0), 0u) << name;

  // The text screen is saved without its bars.
  Screen text;
  text.Cells.fill('#');
  Canvas.Present(text);
  Canvas.SavePicture();
  ASSERT_EQ(Page.Offers.size(), 2u);
  std::vector<uint8_t> frame;
  RasterText(text, frame);
  EXPECT_EQ(Page.Offers[1].Bytes, EncodePng(640, 400, frame.data(), StandardPalette));
}

// The page's whole life on the real program: what the page types at each start (its link's
// matrix), the status and the output at each end, Run again.
TEST(CanvasPage, EachRunStartsAfreshAndEndsWithItsStatusAndOutput) {
  SetDriverBaseDirectory(MATRIX_PLANE_BUILD_DIR);  // where the driver file is
  SetGraphicsMemoryCheck(nullptr);
  SetServiceLog(nullptr);
  FakePage page;
  page.Link = U"1 2\r-1 0.5\r";
  page.RunAgainPresses = 1;
  // The first run: the link's display, a key after it, four zeros, and a link for the next run
  // whose first number is malformed.
  auto press = [](const char* key, const char* code) {
    return [key, code] { return CanvasInUse()->KeyDown({key, code, 0}); };
  };
  page.At(20000, press("x", "KeyX"));
  for (const char* key : {"0", " ", "0", "Enter", "0", " ", "0"})
    page.At(20001, press(key, std::string(key) == "Enter" ? "Enter" : ""));
  page.At(20001, [&page] {
    page.Link = U"1..2 2\r3 4\r";
    return false;
  });
  page.At(20001, press("Enter", "Enter"));
  EXPECT_THROW(RunOnCanvas(FakePage::Host(), RunProgram), PageIdle);
  CaptureProcessOutput(nullptr);

  EXPECT_EQ(page.Runs, 2);
  ASSERT_EQ(page.Ends.size(), 2u);
  EXPECT_EQ(page.Ends[0].Status, 0);
  EXPECT_EQ(page.Ends[0].Message, "The program ended with exit status 0.");
  EXPECT_EQ(page.Ends[0].Output, "");
  EXPECT_EQ(page.Ends[1].Status, 106);
  EXPECT_EQ(page.Ends[1].Message, "The program ended with exit status 106.");
  EXPECT_EQ(page.Ends[1].Output, "Runtime error 106 at 0000:0064.\n");
  // The display was shown (its text in the mirror), and the second run started afresh: its screen
  // holds only its own first prompt.
  int displays = 0;
  for (const std::string& m : page.Mirrors) displays += m.rfind("Graphics screen:\n", 0) == 0;
  EXPECT_GE(displays, 1);
  EXPECT_EQ(page.Mirrors.back().substr(0, page.Mirrors.back().find('\n')),
            "Enter first row of matrix: 1..2 2");
}

}  // namespace
