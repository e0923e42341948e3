// Which parts of a picture changed since it was last shown: the window, the canvas and the
// recordings all send or keep only those, and all find them the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "picture/pixel_rect.h"

// Rectangles of the pixels of source that differ from shown (width x height of each, their rows
// sourceStride and shownStride pixels apart), and shown updated to source on the way: runs of
// changed rows whose changed columns overlap, top to bottom, into out.
void FindChangedRects(const uint8_t* source, std::size_t sourceStride, uint8_t* shown,
                      std::size_t shownStride, int width, int height, std::vector<PixelRect>& out);

// The rectangle around all of rects (empty for none).
PixelRect BoundingRect(const std::vector<PixelRect>& rects);
