// The canvas device's browser side, faked: an RGBA canvas, the page's texts, a virtual clock, and
// the person at the page as a script of events at given times, each handed to the device during
// a wait as the browser would.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "picture/text_raster.h"
#include "shown_picture.h"

// Thrown when the program waits without limit and the script has nothing more to do, and when
// the page waits for Run again more times than the script presses it.
struct PageIdle {};

class FakePage {
 public:
  FakePage() { InUse = this; }
  ~FakePage() {
    if (InUse == this) InUse = nullptr;
  }
  FakePage(const FakePage&) = delete;
  FakePage& operator=(const FakePage&) = delete;

  // The host whose functions act on the page in use (the newest FakePage).
  static const CanvasHost& Host() {
    static const CanvasHost host{Start,    Wait,      NowMs,   Size,         Draw,  Mirror,
                                 Offer,    RunBegins, RunEnds, WaitRunAgain, Caret, Describe,
                                 Announce, Note,      Post,    Fragment,     Copy};
    return host;
  }

  // What the person does at atMs (or as soon as the program waits after it): act returns true
  // when the device took the event, which ends the wait.
  void At(double atMs, std::function<bool()> act) { Script.emplace(atMs, std::move(act)); }

  // Called at every wait, and at every wait for Run again, before anything else happens.
  std::function<void()> OnWait;

  double Now = 0;
  bool Started = false;
  int Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;  // RGBA, Width x Height
  int Draws = 0;
  int64_t DrawnPixels = 0;
  std::vector<int> Waits;  // the timeouts asked for
  std::vector<std::string> Mirrors;
  // The address's fragment (after '#').
  std::string Link;
  struct Offered {
    std::string Name;
    std::vector<uint8_t> Bytes;
  };
  std::vector<Offered> Offers;
  std::vector<std::vector<uint8_t>> Copies;
  // The picture's accessible name and description as they are now.
  std::string Name, Description;
  // What the page was told, in order: "said TEXT" (the live region), "note TEXT", "post EVENT"
  // ("post ended 0").
  std::vector<std::string> Told;
  int Runs = 0;
  struct Ended {
    int Status;
    std::string Message, Output;
  };
  std::vector<Ended> Ends;
  int RunAgainPresses = 0;       // how many times Run again will be pressed
  int CaretX = -2, CaretY = -2;  // where the device last put the text cursor

  // A pixel of the canvas, as 0xRRGGBB.
  uint32_t Pixel(int x, int y) const {
    const uint8_t* p = &Pixels[static_cast<std::size_t>((y * Width + x) * 4)];
    return static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
  }
  // How many pixels of the canvas differ from screen as the device shows it: the graphics frame,
  // or the text screen as RasterText draws it, in the middle of the canvas, colour 0 around it.
  int PixelsNotShowing(const Screen& screen) const {
    return ::PixelsNotShowing(screen, Width, Height, [this](int x, int y) { return Pixel(x, y); });
  }

 private:
  static void Start() { InUse->Started = true; }
  static void Wait(int timeoutMs) {
    FakePage& page = *InUse;
    page.Waits.push_back(timeoutMs);
    if (page.OnWait) page.OnWait();
    const double end = page.Now + timeoutMs;
    while (!page.Script.empty() && (timeoutMs < 0 || page.Script.begin()->first <= end)) {
      auto next = page.Script.extract(page.Script.begin());
      if (next.key() > page.Now) page.Now = next.key();
      if (next.mapped()()) return;
    }
    if (timeoutMs < 0) throw PageIdle{};
    page.Now = end;
  }
  static double NowMs() { return InUse->Now; }
  static void Size(int width, int height) {
    FakePage& page = *InUse;
    page.Width = width;
    page.Height = height;
    page.Pixels.assign(static_cast<std::size_t>(width * height * 4), 0);
  }
  static void Draw(int x, int y, int width, int height, const uint8_t* rgba) {
    FakePage& page = *InUse;
    ++page.Draws;
    page.DrawnPixels += width * height;
    for (int row = 0; row < height; ++row)
      std::memcpy(&page.Pixels[static_cast<std::size_t>(((y + row) * page.Width + x) * 4)],
                  rgba + static_cast<std::size_t>(row * width * 4),
                  static_cast<std::size_t>(width * 4));
  }
  static void Mirror(const char* text) { InUse->Mirrors.emplace_back(text); }
  static void Offer(const char* name, const uint8_t* bytes, int size) {
    InUse->Offers.push_back({name, std::vector<uint8_t>(bytes, bytes + size)});
  }
  static void RunBegins() { ++InUse->Runs; }
  static void RunEnds(int status, const char* message, const char* output) {
    InUse->Ends.push_back({status, message, output});
  }
  static void Caret(int x, int y) {
    InUse->CaretX = x;
    InUse->CaretY = y;
  }
  static void WaitRunAgain() {
    FakePage& page = *InUse;
    if (page.OnWait) page.OnWait();
    if (page.RunAgainPresses-- <= 0) throw PageIdle{};
  }

  static void Describe(const char* name, const char* description) {
    InUse->Name = name;
    InUse->Description = description;
  }
  static void Announce(const char* text) { InUse->Told.push_back(std::string("said ") + text); }
  static void Note(const char* text) { InUse->Told.push_back(std::string("note ") + text); }
  static void Post(const char* event, int status) {
    InUse->Told.push_back(std::string("post ") + event +
                          (status >= 0 ? " " + std::to_string(status) : ""));
  }
  static int Fragment(char* buffer, int size) {
    const std::string& link = InUse->Link;
    if (size > 0) {
      const std::size_t n = std::min(link.size(), static_cast<std::size_t>(size - 1));
      std::memcpy(buffer, link.data(), n);
      buffer[n] = 0;
    }
    return static_cast<int>(link.size());
  }
  static void Copy(const uint8_t* bytes, int size) {
    InUse->Copies.emplace_back(bytes, bytes + size);
  }

  static inline FakePage* InUse = nullptr;
  std::multimap<double, std::function<bool()>> Script;
};
