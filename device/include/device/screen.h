// What is on the screen: the 80x25 text screen and the graphics frame. The services change it
// (runtime/the_screen.h); a device is given it to show.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int TextColumns = 80;
constexpr int TextRows = 25;

struct Rgb {
  uint8_t R, G, B;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A DrawText call, kept so that a device whose pixels are too coarse for 8x8 glyphs can show the
// text as real characters instead.
struct TextRun {
  int X, Y;  // top-left of the first character cell, screen pixels
  std::string Text;
};

struct Screen {
  bool Graphics = false;  // which of the two screens is showing

  // Text screen: one byte per cell, row by row; the colours found at start apply to all cells.
  std::array<uint8_t, TextColumns * TextRows> Cells{};
  uint8_t TextAttribute = 0x07;  // light grey on black
  int CursorRow = 0, CursorColumn = 0;

  // Graphics frame: one colour index per pixel, row by row.
  int Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;
  std::array<Rgb, 16> Palette{};
  std::vector<TextRun> Texts;

  // Bumped on every change, so a device can tell whether there is anything new to show.
  uint64_t Version = 0;
};
