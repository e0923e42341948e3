// The text screen as a picture: 80x25 cells of 8x16 pixels (the 8x8 glyph rows doubled, as on a
// VGA text screen), one colour index per pixel in the standard palette. Devices that show pixels
// draw the text screen with it, and so can image export.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/screen.h"

constexpr int TextCellWidth = 8;
constexpr int TextCellHeight = 16;
constexpr int TextFrameWidth = TextColumns * TextCellWidth;  // 640
constexpr int TextFrameHeight = TextRows * TextCellHeight;   // 400

// Draws the text screen into frame (resized to TextFrameWidth x TextFrameHeight, row by row), with
// the cursor as the two bottom lines of its cell when cursor is set. The colours are indices into
// StandardPalette (platform/driver.h).
void RasterText(const Screen& screen, std::vector<uint8_t>& frame, bool cursor = true);
