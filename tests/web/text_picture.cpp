// The picture the shared text rasteriser makes of a text screen, for the web page's tests:
//   canvas-e2e-helper SCREEN_TXT CURSOR_ROW CURSOR_COLUMN OUT_PNG
// SCREEN_TXT as the replay tool writes it (25 lines of UTF-8); the PNG is 640x400 in the standard
// palette.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "device/palette.h"
#include "device/screen.h"
#include "device/utf8.h"
#include "picture/png.h"
#include "picture/text_raster.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: canvas-e2e-helper SCREEN_TXT CURSOR_ROW CURSOR_COLUMN OUT_PNG\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  Screen screen;
  screen.Cells.fill(' ');
  int row = 0;
  for (std::string line; row < TextRows && std::getline(in, line); ++row) {
    std::size_t pos = 0;
    for (int column = 0; column < TextColumns && pos < line.size(); ++column) {
      char32_t c = '?';
      if (!DecodeUtf8(line, pos, c) || c > 255) c = '?';
      screen.Cells[static_cast<std::size_t>(row * TextColumns + column)] = static_cast<uint8_t>(c);
    }
  }
  screen.CursorRow = std::atoi(argv[2]);
  screen.CursorColumn = std::atoi(argv[3]);
  std::vector<uint8_t> frame;
  RasterText(screen, frame);
  if (!WritePng(argv[4], TextFrameWidth, TextFrameHeight, frame.data(), StandardPalette)) {
    std::fprintf(stderr, "cannot write %s\n", argv[4]);
    return 1;
  }
  return 0;
}
