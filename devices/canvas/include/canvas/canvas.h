// The canvas device: the program in a web page, its screen in a <canvas>, its keys from the page's
// keyboard events. What the device decides (which keys are the program's and what they give, what
// the screen reader's copy of the screen says, when and which pixels go on the canvas, the saved
// picture, the page between runs) is here and built everywhere; the browser's side (drawing, DOM
// events, timers) is a CanvasHost: the page's own (canvas/browser.h, WebAssembly only) or a
// test's.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/page_keys.h"
#include "device/device.h"
#include "device/screen.h"

struct PixelRect;

// What the device asks of the page. Plain function pointers: Wait and WaitRunAgain are the
// JavaScript functions that suspend the program themselves, so nothing of the browser's side is
// on the stack of a suspended program (the page's Asyncify list names that stack).
struct CanvasHost {
  // Once, first: the canvas, the buttons and the event handlers are set up.
  void (*Start)();
  // Suspends the program until timeoutMs have passed (negative: without limit) or the page wakes
  // it, which it does after every event the device took.
  void (*Wait)(int timeoutMs);
  // Milliseconds on a monotonic clock.
  double (*NowMs)();
  // The canvas's size in pixels (it is opaque black until drawn on, from Start and after a
  // change of size); then width x height RGBA pixels put at (x, y) on it.
  void (*Size)(int width, int height);
  void (*Draw)(int x, int y, int width, int height, const uint8_t* rgba);
  // The screen as text for screen readers, rows separated by '\n' (UTF-8).
  void (*Mirror)(const char* text);
  // A file offered for download.
  void (*Offer)(const char* name, const uint8_t* bytes, int size);
  // A run started: the Stop button works. A run ended: its message and standard output are
  // shown, with Run again. Then suspends the program until Run again is pressed.
  void (*RunBegins)();
  void (*RunEnds)(int status, const char* message, const char* output);
  void (*WaitRunAgain)();
  // Where the text cursor's cell is on the canvas (pixels from its top-left corner), for the
  // on-screen keyboard's field; -1, -1 while the graphics screen shows.
  void (*Caret)(int x, int y);

  // The picture's accessible name, and the text that describes it (empty: none; the page's
  // Describe panel keeps the last one).
  void (*Describe)(const char* name, const char* description);
  // Said once by the page's live region.
  void (*Announce)(const char* text);
  // The note under the picture (empty: none).
  void (*Note)(const char* text);
  // The program's state for a page that embeds this one: "prompt", "display", "complete", or
  // "ended" with the exit status (-1 with the others).
  void (*Post)(const char* event, int status);
  // The page's link's fragment (after '#'), UTF-8, NUL-terminated, cut to fit size bytes at
  // buffer; returns its whole length in bytes.
  int (*Fragment)(char* buffer, int size);
  // A PNG for the clipboard.
  void (*Copy)(const uint8_t* bytes, int size);
};

class CanvasDevice final : public Device {
 public:
  explicit CanvasDevice(const CanvasHost& host);
  ~CanvasDevice() override;

  bool HasGraphics() override { return true; }
  void Present(const Screen& screen) override;
  // While the program only pauses briefly (the trace's delays) the canvas changes at most this
  // often: each change costs the browser a frame, most of the trace's CPU. A longer wait shows
  // what is new at once.
  int FrameIntervalMs() const override { return 190; }
  void WaitInput(int64_t timeoutMs, InputSink& sink) override;
  int64_t NowMs() override { return static_cast<int64_t>(Host.NowMs()); }
  // A beep would need the page's permission to play sound; the program never writes one anyway.
  void Beep() override {}

  // The page's events, which come while the program waits. Each returns true when the device
  // took it for the program: the page then keeps the browser from acting on it and ends the wait.
  bool KeyDown(const PageKey& key);
  // A paste, character by character (first for its first); false when the character was not
  // taken (no run, or no more room: the rest would not be either).
  bool Pasted(char32_t character, bool first);
  // The Stop button: Ctrl-Break.
  bool Stop();
  // The Save picture button: the picture as shown, at its own size, offered as a PNG file named
  // as the window names its screenshots. Copy picture: the same PNG for the clipboard.
  void SavePicture();
  void CopyPicture();

  // What the page's entry tells the device about the program. The matrices the link types, one
  // text of keys each (the link's note is shown, or cleared); the one of them that is being typed
  // (its index); and a display that starts, described in a sentence and in a few.
  std::vector<std::string> LinkedMatrices();
  void MatrixTyped(std::size_t index);
  void DisplayStarts(const std::string& shortText, const std::string& longText);

  // The page between runs: a run starts with nothing typed ahead (the link's matrices are the
  // console's to type, at the prompts); when it ends its last screen stays, with the status and
  // the standard output under it, and this returns when Run again is pressed.
  void RunBegins();
  void RunEnds(int status, const std::string& output);

  // Touch screens (canvas/touch_input.h). The on-screen keyboard's field holds text: the keys
  // that turn what it held into it are typed. The page empties the field after every other event
  // the device took, and when this returns FieldEmptied (a line ended, or the graphics screen
  // shows, where each character is a key of its own).
  static constexpr int FieldTook = 1, FieldEmptied = 2;
  int FieldInput(std::string_view text);
  // A button of the key row (KeyRowKey's index).
  bool KeyRowPressed(int index);
  // A tap on the picture: a key during a display (it hurries the trace, or ends the display);
  // false on the text screen, where the page opens the on-screen keyboard instead.
  bool PictureTapped();

 private:
  // Where the picture sits in the canvas, and its colours: the canvas keeps the picture area's
  // own size (640x480: the 640x400 text screen has bars above and below it), so that the page
  // can scale it by whole steps.
  struct Layout {
    int Width = 0, Height = 0;
    int PictureX = 0, PictureY = 0, PictureWidth = 0, PictureHeight = 0;
    std::array<Rgb, 16> Palette{};
    friend bool operator==(const Layout&, const Layout&) = default;
  };

  // Where the program is, for the page's announcements and for a page that embeds this one:
  // at the text screen, tracing a display, or at the display's final key.
  enum class Stage { Text, Tracing, Complete };
  void TextScreenShows();
  void KeyAwaited();
  std::vector<uint8_t> PicturePng();

  void Type(char32_t character);
  void Queue(const InputEvent& event);
  bool Deliver(InputSink& sink);
  void Mirror(const Screen& screen);
  void Show();
  void SendAllButBlack();
  void Send(int x, int y, int width, int height);
  void PlaceCaret(const Screen& screen);

  const CanvasHost& Host;

  // Input the page gave and the program has not yet taken.
  std::deque<InputEvent> Pending;
  bool BreakPending = false;
  bool Running = false;
  bool PastedCr = false;  // a pasted CR LF is one Enter

  // The picture as presented, one colour index per pixel of the canvas, and the parts of it that
  // changed since the canvas was last drawn (those of each present are Found first); the text
  // screen's cells as drawn into it (picture/text_raster.h's TextLooks), and whether the last
  // present drew the graphics frame over them instead (a graphics screen without a frame shows
  // the text screen: GraphicsShown is not this).
  Layout Placed;
  std::vector<uint8_t> Pixels;
  bool Whole = false;
  std::vector<PixelRect> Found, Dirty;
  std::array<uint32_t, TextColumns * TextRows> Looks{};
  bool FrameDrawn = false;
  bool EverShown = false;
  int64_t ShownAtMs = 0;
  std::vector<uint8_t> Rgba;
  std::string Mirrored;

  Stage Showing = Stage::Text;
  bool PromptTold = false;
  std::string Shown;  // the short description of the display
  std::size_t LinkSize = 0;
  bool TypedSinceDisplay = false, LinkNoted = false;

  // What the on-screen keyboard's field holds, as far as the program was given it; whether the
  // graphics screen was presented last; the caret as last told to the page.
  std::string FieldText;  // UTF-8
  bool GraphicsShown = false;
  int CaretX = -2, CaretY = -2;
};

// The page's whole life: the canvas device in use on host, and program run on it again and
// again, each run started afresh when Run again is pressed. Returns only by an exception from
// the host (a test's page closing).
[[noreturn]] void RunOnCanvas(const CanvasHost& host, int (*program)());
// The device RunOnCanvas runs the program on (nullptr before), for the page's events.
CanvasDevice* CanvasInUse();
