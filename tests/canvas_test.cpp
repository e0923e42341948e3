// The canvas device on a fake page: the keys it takes from the page and what they give, when and
// what it draws, the screen reader's text, the saved picture and the page's runs.
#include "canvas/canvas.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "canvas/link.h"
#include "canvas/page_keys.h"
#include "canvas/touch_input.h"
#include "describe/describe.h"
#include "device/palette.h"
#include "fake_page.h"
#include "harness.h"
#include "page/page_program.h"
#include "picture/png.h"
#include "picture/text_raster.h"
#include "process/printable.h"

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
      {"Tab", "Tab", 0, false, "-"},  // the focus moves on: no keyboard trap
      {"Tab", "Tab", S, false, "-"},
      {"Tab", "Tab", C, false, "-"},
      {"Tab", "Tab", A, false, "-"},
      {"PageDown", "PageDown", C, false, "-"},
      {"+", "Equal", C | S, false, "-"},
      {"0", "Digit0", C, false, "-"},
      {"a", "KeyA", PageMeta, false, "-"},
      {"Insert", "Insert", S, false, "-"},
      {"Insert", "Insert", S | C, false, "-"},
      {"Insert", "Insert", S | C | A, true, "0:162"},
      {"ArrowLeft", "ArrowLeft", A, false, "-"},
      {"F4", "F4", A, false, "-"},
      // On-screen keyboards: named keys without a place on the keyboard.
      {"Enter", "", 0, true, "13"},
      {"Backspace", "", 0, true, "8"},
      {"Escape", "", 0, true, "27"},
      {"ArrowLeft", "", 0, true, "0:75"},
      // Nobody's: composing, modifiers alone, keys the PC does not have.
      {"a", "KeyA", PageComposing, false, "-"},
      {"Unidentified", "", PageComposing, false, "-"},  // keyCode 229: the text comes as input
      {"Unidentified", "", 0, false, "-"},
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

TEST(PageLink, GroupsOfFourTokensAreTypedAsTwoRowsEachAndAnythingElseIsRefused) {
  using Typed = std::optional<std::vector<std::string>>;
  using List = std::vector<std::string>;
  const Typed refused = std::nullopt;
  const std::pair<const char*, Typed> cases[] = {
      {"", Typed{List{}}},
      {"1,2,-1,0.5", Typed{List{"1 2\r-1 0.5\r"}}},
      {"1,0,0,1;0,-1,1,0;1,1,0,1", Typed{List{"1 0\r0 1\r", "0 -1\r1 0\r", "1 1\r0 1\r"}}},
      // Tokens go as they are: a malformed number is the program's to refuse.
      {"1,x,3,4;1..2,-,+,e", Typed{List{"1 x\r3 4\r", "1..2 -\r+ e\r"}}},
      {"%31,-%32,1e-3,%C3%A9", Typed{List{"1 -2\r1e-3 \xc3\xa9\r"}}},
      {"1,2,3", refused},
      {"1,2,3,4,5", refused},
      {"1,,3,4", refused},
      {"1,2,3,4;", refused},
      {";1,2,3,4", refused},
      {"1,2,3,4;;5,6,7,8", refused},
      {"1,2,3,4;5,6,7", refused},
      {"a%20b,1,2,3", refused},
      {"1,2,3,4%09", refused},
      {"1%C2%A0,2,3,4", refused},    // a no-break space
      {"1,2,3,%E2%80%83", refused},  // an em space
      {"1,2,3,4%", refused},         // an escape cut off
      {"1,2,3,%zz", refused},
      {"%FF,1,2,3", refused},  // not UTF-8
      {"%C3,1,2,3", refused},
  };
  for (const auto& [fragment, typed] : cases)
    EXPECT_EQ(LinkedMatrices(fragment), typed) << fragment;

  EXPECT_EQ(RefusedLinkNote("1,2,3"),
            "The link\xe2\x80\x99s #1,2,3 is not four numbers separated by commas (or several "
            "such groups separated by semicolons); nothing was typed.");
  // A long fragment is cut after 60 characters, never inside one.
  std::string long_;
  for (int i = 0; i < 70; ++i) long_ += "\xc3\xa9";
  const std::string note = RefusedLinkNote(long_);
  EXPECT_NE(note.find("#" + long_.substr(0, 120) + " is not"), std::string::npos) << note;
}

struct Collect final : InputSink {
  void Deliver(const InputEvent& event) override { Events.push_back(event); }
  std::vector<InputEvent> Events;
};

// Codes as text: "49 8 13 " (a scan code as "0:N").
std::string Codes(const std::vector<InputEvent>& events) {
  std::string codes;
  for (const InputEvent& e : events) codes += Describe(e) + " ";
  return codes;
}

TEST(TouchInput, AFieldsChangeIsTypedAsTheKeysThatMakeIt) {
  struct Case {
    const char* Before;
    const char* After;
    const char* Gives;
    bool LineEnd;
  };
  const Case cases[] = {
      {"", "1 2", "49 32 50 ", false},
      {"1 2", "1 2", "", false},               // a composition committed as it stood
      {"1 2", "1 ", "8 ", false},              // a deletion
      {"1 2e", "1 3e", "8 8 51 101 ", false},  // a word replaced, or an edit in the middle
      {"12", "", "8 8 ", false},               // a selection deleted
      {"1\xe2\x82\xac", "1", "", false},       // the euro never reached the program
      {"1\xe2\x82\xac"
       "2",
       "1", "8 ", false},
      {"1\xff\xc3", "1", "", false},             // nor did malformed text
      {"\xc3\xa9", "\xc3\xa9\t", "32 ", false},  // a tab types a space, and counts too
      {"\xc3\xa9\t", "", "8 8 ", false},
      {"\xc3\xa9", "\xc3\xa8", "8 232 ", false},  // the same first byte: another character
      {"1", "1\n", "13 ", true},
      {"", "2\r\n3", "50 13 51 ", true},  // CR LF is one Enter, what follows is typed
      {"", "\n\n", "13 13 ", true},
  };
  for (const Case& c : cases) {
    Collect keys;
    const bool lineEnd = FieldChangeKeys(c.Before, c.After, keys);
    EXPECT_EQ(Codes(keys.Events), c.Gives) << Printable(c.Before) << " -> " << Printable(c.After);
    EXPECT_EQ(lineEnd, c.LineEnd) << Printable(c.Before) << " -> " << Printable(c.After);
  }
}

class CanvasTest : public testing::Test {
 protected:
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

  // A paste: CR LF, CR and LF are one Enter each, a tab is a space (the line input would drop
  // Tab), what cannot be shown is dropped;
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
  EXPECT_EQ(Codes(Take()), "49 13 50 13 51 13 32 233 13 13 ");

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
  ASSERT_EQ(Page.Width, 640);
  ASSERT_EQ(Page.Height, 480);
  // The canvas starts black: the first drawing is the line and the cursor, not the whole area.
  EXPECT_EQ(Page.Draws, 1);
  EXPECT_LE(Page.DrawnPixels, 640 * 16);
  EXPECT_EQ(Page.PixelsNotShowing(text), 0);  // 40 black rows above and below

  // The graphics screen with other colours for the same indices: every pixel is sent again.
  Screen graphics = Graphics();
  graphics.Palette[0] = {10, 20, 30};
  Canvas.Present(graphics);
  const int64_t before = Page.DrawnPixels;
  Wait(1000);
  EXPECT_EQ(Page.DrawnPixels - before, 640 * 480);
  EXPECT_EQ(Page.Pixel(639, 479), 0x0a141eu);
}

// Where colour 0 is not black even the first drawing covers the whole canvas.
TEST_F(CanvasTest, AFirstScreenWhoseColourZeroIsNotBlackIsSentWhole) {
  Screen graphics = Graphics();
  graphics.Palette[0] = {10, 20, 30};
  graphics.Pixels[5] = 15;
  Canvas.Present(graphics);
  Wait(1000);
  EXPECT_EQ(Page.DrawnPixels, 640 * 480);
  EXPECT_EQ(Page.Pixel(639, 479), 0x0a141eu);
  EXPECT_EQ(Page.Pixel(5, 0), 0xffffffu);
}

// A graphics frame of the text screen's size and colours goes where the text screen was: the text
// screen after it is drawn again whole, not only where its cells changed.
TEST_F(CanvasTest, TheTextScreenAfterAFrameInItsPlaceIsDrawnAgain) {
  Screen text;
  text.Cells.fill(' ');
  text.Cells[0] = 'A';
  Canvas.Present(text);
  Wait(1000);
  Screen graphics = Graphics();
  graphics.Width = TextFrameWidth;
  graphics.Height = TextFrameHeight;
  graphics.Pixels.assign(TextFrameWidth * TextFrameHeight, 15);
  Canvas.Present(graphics);
  Wait(1000);
  EXPECT_EQ(Page.PixelsNotShowing(graphics), 0);
  Canvas.Present(text);
  Wait(1000);
  EXPECT_EQ(Page.PixelsNotShowing(text), 0);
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

TEST_F(CanvasTest, CopyPictureGivesTheSavedPng) {
  Screen screen = Graphics();
  screen.Pixels[7] = 12;
  Canvas.Present(screen);
  Canvas.SavePicture();
  Canvas.CopyPicture();
  ASSERT_EQ(Page.Offers.size(), 1u);
  ASSERT_EQ(Page.Copies.size(), 1u);
  EXPECT_EQ(Page.Copies[0], Page.Offers[0].Bytes);
}

// What the page says and tells a page embedding it: once at the prompts, once as each display
// starts and once at its final key, once at the end; never while the trace is drawn.
TEST_F(CanvasTest, EachStageIsToldOnceAndThePictureIsNamedForWhatItShows) {
  auto key = [this] { return Canvas.KeyDown({"x", "KeyX", 0}); };
  Canvas.RunBegins();
  EXPECT_NE(Page.Name.find("text screen"), std::string::npos) << Page.Name;
  EXPECT_EQ(Page.Description, "");
  Screen text;
  text.Cells.fill(' ');
  Canvas.Present(text);
  for (int i = 0; i < 3; ++i) {  // the prompts' keys: one wait each
    Page.At(Page.Now + 10, key);
    Wait(-1);
  }
  EXPECT_EQ(Page.Told, (std::vector<std::string>{"post prompt"}));

  Page.Told.clear();
  Canvas.DisplayStarts("Matrix 1 0 / 0 1: a circle.", "It is a circle.");
  EXPECT_EQ(Page.Name, "Matrix 1 0 / 0 1: a circle.");
  EXPECT_EQ(Page.Description, "It is a circle.");
  Screen graphics = Graphics();
  for (int i = 0; i < 50; ++i) {  // the trace: points and short delays
    graphics.Pixels[static_cast<std::size_t>(i)] = 15;
    Canvas.Present(graphics);
    Wait(i == 0 ? 1000 : 16);
  }
  EXPECT_EQ(Page.Told, (std::vector<std::string>{
                           "said The display begins; a key hurries its trace.", "post display"}));
  Page.Told.clear();
  for (int i = 0; i < 2; ++i) {  // the final key, after a key without a character
    Page.At(Page.Now + 10, key);
    Wait(-1);
  }
  EXPECT_EQ(Page.Told, (std::vector<std::string>{
                           "said Matrix 1 0 / 0 1: a circle. The trace is complete: press a key "
                           "to continue.",
                           "post complete"}));
  EXPECT_EQ(Page.Name, "Matrix 1 0 / 0 1: a circle.");

  // Back at the prompt: the picture is the text screen again.
  Page.Told.clear();
  Canvas.Present(text);
  EXPECT_NE(Page.Name.find("text screen"), std::string::npos) << Page.Name;
  EXPECT_EQ(Page.Description, "");
  Page.At(Page.Now + 10, key);
  Wait(-1);
  Page.RunAgainPresses = 1;
  Canvas.RunEnds(106, "");
  EXPECT_EQ(Page.Told,
            (std::vector<std::string>{"post prompt", "said The program ended with exit status 106.",
                                      "post ended 106"}));
}

TEST_F(CanvasTest, TheOnScreenKeyboardsTextArrivesOnceWhateverWayItIsSent) {
  constexpr unsigned F = PageInField;
  Canvas.RunBegins();
  EXPECT_EQ(Canvas.FieldInput("1"), CanvasDevice::FieldTook);
  // Keys the field keeps: its text arrives as input, a Backspace deletes in it; the others are
  // taken as from a keyboard, and the field starts again empty.
  EXPECT_FALSE(Canvas.KeyDown({"2", "", F}));
  EXPECT_FALSE(Canvas.KeyDown({"Backspace", "", F}));
  EXPECT_EQ(Canvas.FieldInput("1 2"), CanvasDevice::FieldTook);
  // A composition shows as it grows, and its commit (no change) types nothing more.
  EXPECT_EQ(Canvas.FieldInput("1 2 4"), CanvasDevice::FieldTook);
  EXPECT_EQ(Canvas.FieldInput("1 2 45"), CanvasDevice::FieldTook);
  EXPECT_EQ(Canvas.FieldInput("1 2 45"), 0);
  EXPECT_EQ(Codes(Take()), "49 32 50 32 52 53 ");
  EXPECT_EQ(Canvas.FieldInput("1 2 4"), CanvasDevice::FieldTook);  // its Backspace
  EXPECT_TRUE(Canvas.KeyDown({"Enter", "", F}));                   // Enter without a code
  EXPECT_EQ(Codes(Take()), "8 13 ");
  // The field is empty now: its Backspace deletes nothing there and is the program's key.
  EXPECT_TRUE(Canvas.KeyDown({"Backspace", "", F}));
  EXPECT_FALSE(Canvas.KeyDown({"Unidentified", "", F | PageComposing}));
  EXPECT_TRUE(Canvas.KeyDown({"f", "KeyF", F | KeyCtrl}));
  EXPECT_EQ(Canvas.FieldInput("7\n"), CanvasDevice::FieldTook | CanvasDevice::FieldEmptied);
  EXPECT_EQ(Codes(Take()), "8 6 55 13 ");
  // After a paste (or any other key) the field was emptied by the page: its next text is new.
  EXPECT_EQ(Canvas.FieldInput("8"), CanvasDevice::FieldTook);
  EXPECT_TRUE(Canvas.Pasted('9', true));
  EXPECT_EQ(Canvas.FieldInput("3"), CanvasDevice::FieldTook);
  EXPECT_EQ(Codes(Take()), "56 57 51 ");

  // On the graphics screen every character is a key of its own: the field is emptied each time.
  Canvas.Present(Graphics());
  EXPECT_EQ(Canvas.FieldInput("3x"), CanvasDevice::FieldTook | CanvasDevice::FieldEmptied);
  EXPECT_EQ(Canvas.FieldInput("y"), CanvasDevice::FieldTook | CanvasDevice::FieldEmptied);
  EXPECT_EQ(Codes(Take()), "120 121 ");

  // Between runs nothing is typed, and a run starts with an empty field.
  Page.RunAgainPresses = 1;
  Canvas.RunEnds(0, "");
  EXPECT_EQ(Canvas.FieldInput("5"), 0);
  Canvas.RunBegins();
  Canvas.Present(Screen{});  // the new run's text screen
  EXPECT_EQ(Canvas.FieldInput("5"), CanvasDevice::FieldTook);
  EXPECT_EQ(Codes(Take()), "53 ");
}

TEST_F(CanvasTest, TheKeyRowAndTapsGiveTheirKeys) {
  EXPECT_FALSE(Canvas.KeyRowPressed(0));  // no run
  Canvas.RunBegins();
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(Canvas.KeyRowPressed(i)) << i;
  EXPECT_FALSE(Canvas.KeyRowPressed(5));
  EXPECT_FALSE(Canvas.KeyRowPressed(-1));
  EXPECT_EQ(Codes(Take()), "13 8 27 6 4 ");

  // A tap on the text screen is no key (the page opens the on-screen keyboard); on the graphics
  // screen it is one.
  Screen text;
  Canvas.Present(text);
  EXPECT_FALSE(Canvas.PictureTapped());
  Canvas.Present(Graphics());
  EXPECT_TRUE(Canvas.PictureTapped());
  EXPECT_EQ(Codes(Take()), "32 ");
  Page.RunAgainPresses = 1;
  Canvas.RunEnds(0, "");
  EXPECT_FALSE(Canvas.PictureTapped());
}

TEST_F(CanvasTest, ThePageIsToldWhereTheTextCursorIs) {
  Screen text;
  text.CursorRow = 2;
  text.CursorColumn = 5;
  Canvas.Present(text);
  EXPECT_EQ(Page.CaretX, 5 * TextCellWidth);
  EXPECT_EQ(Page.CaretY, 40 + 2 * TextCellHeight);  // under the bar above the text screen
  Canvas.Present(Graphics());
  EXPECT_EQ(Page.CaretX, -1);
  EXPECT_EQ(Page.CaretY, -1);
}

// The real program on the fake page, its driver file the build's. The device leaves the program's
// output captured and the page's program its watchers set up (the page runs nothing else): each
// test takes them away again.
class CanvasPage : public testing::Test {
 protected:
  void SetUp() override {
    SetDriverBaseDirectory(MATRIX_PLANE_BUILD_DIR);
    SetGraphicsMemoryCheck(nullptr);
    SetServiceLog(nullptr);
  }
  void TearDown() override {
    CaptureProcessOutput(nullptr);
    WatchDisplays(nullptr);
    TypeAtLineStarts({});
  }
};

// The page's whole life on the real program: what the page types at each start (its link's
// matrix), the status and the output at each end, Run again.
TEST_F(CanvasPage, EachRunStartsAfreshAndEndsWithItsStatusAndOutput) {
  FakePage page;
  page.Link = "1,2,-1,0.5";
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
    page.Link = "1..2,2,3,4";
    return false;
  });
  page.At(20001, press("Enter", "Enter"));
  EXPECT_THROW(RunOnCanvas(FakePage::Host(), RunPageProgram), PageIdle);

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

// A link with a lesson: each matrix typed when the program is back at the prompt after the
// display before it, its note saying which it is; each display described as it starts; the note
// cleared when the user's own matrix shows; a malformed matrix ends the run as typed.
TEST_F(CanvasPage, TheLinksMatricesAreTypedInTurnAndEachDisplayIsDescribed) {
  FakePage page;
  page.Link = "1,2,-1,0.5;0,-1,1,0;1,x,0,1";
  page.RunAgainPresses = 1;
  std::vector<std::string> described;  // the picture's name and description at each final key
  auto press = [&page, &described](const char* key, const char* code) {
    return [&page, &described, key, code] {
      if (std::string(key) == "x") described.push_back(page.Name + " | " + page.Description);
      return CanvasInUse()->KeyDown({key, code, 0});
    };
  };
  auto type = [&page](double at, const std::string& text) {
    for (char c : text)
      page.At(at, [c] {
        const std::string key = c == '\r' ? "Enter" : std::string(1, c);
        return CanvasInUse()->KeyDown({key, c == '\r' ? "Enter" : "", 0});
      });
  };
  page.At(20000, press("x", "KeyX"));
  page.At(39999, [&page] {
    page.Link = "2,0,0,2;1,1,0,1";  // for the next run
    return false;
  });
  page.At(40000, press("x", "KeyX"));
  page.At(60000, press("x", "KeyX"));
  page.At(80000, press("x", "KeyX"));
  type(80001, "3 0\r0 3\r");
  page.At(100000, press("x", "KeyX"));
  type(100001, "0 0\r0 0\r");
  EXPECT_THROW(RunOnCanvas(FakePage::Host(), RunPageProgram), PageIdle);
  ASSERT_EQ(page.Ends.size(), 2u);
  EXPECT_EQ(page.Ends[0].Status, 106);
  EXPECT_EQ(page.Ends[1].Status, 0);

  const std::string begins = "said The display begins; a key hurries its trace.";
  auto completes = [](double a, double b, double c, double d) {
    return "said " + ShortDescription(a, b, c, d) +
           " The trace is complete: press a key to continue.";
  };
  const std::vector<std::string> told = {
      "note ", "note matrix 1 of 3", begins, "post display", completes(1, 2, -1, 0.5),
      "post complete", "note matrix 2 of 3", begins, "post display", completes(0, -1, 1, 0),
      "post complete", "note matrix 3 of 3", "said The program ended with exit status 106.",
      "post ended 106",
      // Run again: the link read afresh.
      "note ", "note matrix 1 of 2", begins, "post display", completes(2, 0, 0, 2), "post complete",
      "note matrix 2 of 2", begins, "post display", completes(1, 1, 0, 1), "post complete",
      "post prompt", begins, "post display", "note ", completes(3, 0, 0, 3), "post complete",
      "post prompt", "said The program ended with exit status 0.", "post ended 0"};
  EXPECT_EQ(page.Told, told);
  auto both = [](double a, double b, double c, double d) {
    return ShortDescription(a, b, c, d) + " | " + LongDescription(a, b, c, d);
  };
  EXPECT_EQ(described,
            (std::vector<std::string>{both(1, 2, -1, 0.5), both(0, -1, 1, 0), both(2, 0, 0, 2),
                                      both(1, 1, 0, 1), both(3, 0, 0, 3)}));
}

// The whole program by touch alone on the real program: the field's text with a word replaced and
// a composition committed, Enter without a code and from the key row, taps on the display.
TEST_F(CanvasPage, TheWholeProgramRunsByTouch) {
  FakePage page;
  auto field = [](const char* text) { return [text] { return CanvasInUse()->FieldInput(text); }; };
  auto enter = [] { return CanvasInUse()->KeyDown({"Enter", "", PageInField}); };
  auto tap = [] { return CanvasInUse()->PictureTapped(); };
  page.At(0, tap);  // the text screen: no key
  for (const char* text : {"1 2", "1 3"}) page.At(0, field(text));
  page.At(0, enter);
  for (const char* text : {"-1", "-1 0.5", "-1 0.5"}) page.At(0, field(text));
  page.At(0, [] { return CanvasInUse()->KeyRowPressed(0); });
  double keyWaitAt = -1;
  page.OnWait = [&page, &keyWaitAt] {
    if (keyWaitAt < 0 && page.Waits.back() < 0 && page.Mirrors.back().rfind("Graphics", 0) == 0)
      keyWaitAt = page.Now;
  };
  page.At(1500, tap);  // hurries the trace
  page.At(1600, tap);  // ends the display
  for (const char* text : {"0 0", "0 0\n", "0 0", "0 0\n"}) page.At(1700, field(text));
  EXPECT_THROW(RunOnCanvas(FakePage::Host(), RunProgram), PageIdle);

  ASSERT_EQ(page.Ends.size(), 1u);
  EXPECT_EQ(page.Ends[0].Status, 0);
  EXPECT_LT(keyWaitAt, 1600) << "the tap did not hurry the trace";  // virtual time
  std::string display;
  std::vector<std::string> rows;
  for (const std::string& m : page.Mirrors) {
    if (m.rfind("Graphics", 0) == 0) display = m;
    rows.push_back(m.substr(0, m.find('\n', m.find('\n') + 1)));
  }
  EXPECT_NE(std::find(rows.begin(), rows.end(),
                      "Enter first row of matrix: 1 3\nEnter 2nd row of matrix: -1 0.5"),
            rows.end());
  EXPECT_EQ(display, "Graphics screen:\n1.0\n3.0\n-1.0\n0.5\ncol1\ncol2");
}

}  // namespace
