// Helper for the window end-to-end tests.
//
//   window-e2e-helper text-picture SCREEN_TXT ROW COLUMN OUT_PNG
//     The picture the window must show for a text screen: SCREEN_TXT as the replay tool writes it
//     (25 lines, UTF-8, Latin-1 characters), light grey on black, 8x16 cells (each glyph row
//     twice), the cursor as the two bottom lines of cell ROW, COLUMN, the 640x400 screen centred
//     in a 640x480 black area.
//   window-e2e-helper close WINDOW_ID
//     Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "device/utf8.h"
#include "picture/font.h"
#include "picture/png.h"

// In its own file: Xlib has a type of its own named Screen.
int CloseWindow(const char* windowId);

namespace {

int TextPicture(const char* screenFile, int cursorRow, int cursorColumn, const char* out) {
  constexpr int Width = 640, Height = 480, Top = 40, Columns = 80, Rows = 25;
  std::ifstream in(screenFile);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", screenFile);
    return 1;
  }
  std::vector<std::vector<uint8_t>> codes;
  for (std::string line; std::getline(in, line) && codes.size() < Rows;) {
    std::vector<uint8_t> row;
    char32_t c = 0;
    for (std::size_t i = 0; i < line.size();)  // UTF-8 of the codes 32..255
      row.push_back(DecodeUtf8(line, i, c) && c <= 0xff ? static_cast<uint8_t>(c) : '?');
    codes.push_back(row);
  }
  std::vector<uint8_t> pixels(Width * Height, 0);
  for (int row = 0; row < Rows; ++row) {
    for (int column = 0; column < Columns; ++column) {
      uint8_t code = ' ';
      if (row < static_cast<int>(codes.size()) &&
          column < static_cast<int>(codes[static_cast<std::size_t>(row)].size()))
        code = codes[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
      const uint8_t* glyph = GlyphRows(code);
      for (int y = 0; y < 16; ++y) {
        unsigned bits = glyph[y / 2];
        if (row == cursorRow && column == cursorColumn && y >= 14) bits = 0xFF;
        for (int x = 0; x < 8; ++x)
          if (bits & (0x80u >> x))
            pixels[static_cast<std::size_t>((Top + row * 16 + y) * Width + column * 8 + x)] = 7;
      }
    }
  }
  std::array<Rgb, 16> palette{};
  palette[7] = {0xAA, 0xAA, 0xAA};
  if (!WritePng(out, Width, Height, pixels.data(), palette)) {
    std::fprintf(stderr, "cannot write %s\n", out);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "text-picture" && argc == 6)
    return TextPicture(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), argv[5]);
  if (command == "close" && argc == 3) return CloseWindow(argv[2]);
  std::fprintf(stderr,
               "usage: window-e2e-helper text-picture SCREEN_TXT ROW COLUMN OUT_PNG\n"
               "       window-e2e-helper close WINDOW_ID\n");
  return 2;
}
