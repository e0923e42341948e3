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
  // The canvas's size in pixels; then width x height RGBA pixels put at (x, y) on it.
  void (*Size)(int width, int height);
  void (*Draw)(int x, int y, int width, int height, const uint8_t* rgba);
  // The screen as text for screen readers, rows separated by '\n' (UTF-8).
  void (*Mirror)(const char* text);
  // A file offered for download.
  void (*Offer)(const char* name, const uint8_t* bytes, int size);
  // A run started: the Stop button works, and the page types what its link asks for (as a
  // paste). A run ended: its message and standard output are shown, with Run again. Then
  // suspends the program until Run again is pressed.
  void (*RunBegins)();
  void (*RunEnds)(int status, const char* message, const char* output);
  void (*WaitRunAgain)();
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
  // as the window names its screenshots.
  void SavePicture();

  // The page between runs: a run starts with nothing typed ahead (but the link's matrix, if the
  // page has one); when it ends its last screen stays, with the status and the standard output
  // under it, and this returns when Run again is pressed.
  void RunBegins();
  void RunEnds(int status, const std::string& output);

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

  void Type(char32_t character);
  void Queue(const InputEvent& event);
  bool Deliver(InputSink& sink);
  void Mirror(const Screen& screen);
  void Show();
  void Send(int x, int y, int width, int height);

  const CanvasHost& Host;

  // Input the page gave and the program has not yet taken.
  std::deque<InputEvent> Pending;
  bool BreakPending = false;
  bool Running = false;
  bool PastedCr = false;  // a pasted CR LF is one Enter

  // The picture as presented, one colour index per pixel of the canvas, and the parts of it that
  // changed since the canvas was last drawn (those of each present are Found first).
  Layout Placed;
  std::vector<uint8_t> Pixels;
  bool Whole = false;
  std::vector<PixelRect> Found, Dirty;
  bool EverShown = false;
  int64_t ShownAtMs = 0;
  std::vector<uint8_t> TextFrame, Rgba;
  std::string Mirrored;
};

// The page's whole life: the canvas device in use on host, and program run on it again and
// again, each run started afresh when Run again is pressed. Returns only by an exception from
// the host (a test's page closing).
[[noreturn]] void RunOnCanvas(const CanvasHost& host, int (*program)());
// The device RunOnCanvas runs the program on (nullptr before), for the page's events.
CanvasDevice* CanvasInUse();
