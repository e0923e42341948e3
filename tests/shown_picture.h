// Whether a device that shows pixels shows a screen as it should: the picture PictureToShow gives
// (the graphics frame, or the text screen as RasterText draws it) in the middle of the device's
// area, the picture's colour 0 around it.
#pragma once

#include <cstdint>
#include <vector>

#include "device/screen.h"
#include "picture/text_raster.h"

// How many of the width x height pixels of the area differ; colour(x, y) is its pixel as
// 0xRRGGBB.
template <typename Colour>
int PixelsNotShowing(const Screen& screen, int width, int height, const Colour& colour) {
  std::vector<uint8_t> textFrame;
  const ShownPicture shown = PictureToShow(screen, textFrame);
  const int left = (width - shown.Width) / 2, top = (height - shown.Height) / 2;
  int wrong = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool inside = x >= left && x < left + shown.Width && y >= top && y < top + shown.Height;
      const uint8_t index =
          inside ? shown.Pixels[static_cast<std::size_t>((y - top) * shown.Width + x - left)] : 0;
      const Rgb& want = (*shown.Palette)[index & 15];
      wrong += colour(x, y) != static_cast<uint32_t>(want.R << 16 | want.G << 8 | want.B);
    }
  return wrong;
}
