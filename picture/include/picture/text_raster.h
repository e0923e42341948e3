// The text screen as a picture: 80x25 cells of 8x16 pixels (the 8x8 glyph rows doubled, as on a
// VGA text screen), one colour index per pixel in the standard palette. Devices that show pixels
// draw the text screen with it, and so can image export.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "device/screen.h"
#include "picture/pixel_rect.h"

constexpr int TextCellWidth = 8;
constexpr int TextCellHeight = 16;
constexpr int TextFrameWidth = TextColumns * TextCellWidth;  // 640
constexpr int TextFrameHeight = TextRows * TextCellHeight;   // 400

// Draws the text screen into frame (resized to TextFrameWidth x TextFrameHeight, row by row), with
// the cursor as the two bottom lines of its cell when cursor is set. The colours are indices into
// StandardPalette (device/palette.h).
void RasterText(const Screen& screen, std::vector<uint8_t>& frame, bool cursor = true);

// Each cell's look as last drawn into a frame: what decides its pixels, so that cells of the same
// look are drawn alike (every blank cell of one background colour has one look). All zero: a frame
// of colour 0, as a fresh one is.
using TextLooks = std::array<uint32_t, TextColumns * TextRows>;

// Draws only the cells of the text screen (with its cursor) whose look differs from looks into
// frame, whose pixel rows are stride apart, and updates looks. Appends the rectangles drawn to
// out: each text row's changed cells from the first to the last, runs of rows whose spans overlap
// as one, top to bottom. A frame kept this way is what RasterText draws, for a fraction of the
// work when a few cells changed.
void RasterChangedText(const Screen& screen, TextLooks& looks, uint8_t* frame, std::size_t stride,
                       std::vector<PixelRect>& out);

// What a device that shows pixels puts up: the graphics frame while graphics is showing, else the
// text screen drawn into textFrame (in the standard palette).
struct ShownPicture {
  const uint8_t* Pixels;
  int Width, Height;
  const std::array<Rgb, 16>* Palette;
};
// Whether the graphics frame is what shows (PictureToShow's choice).
bool ShowsGraphicsFrame(const Screen& screen);
ShownPicture PictureToShow(const Screen& screen, std::vector<uint8_t>& textFrame);
