// The graphics frame on a terminal: its pixels as braille dots, 2 x 4 to a cell, its text runs as
// characters, placed so that they read apart; and of all that only the cells that changed sent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Screen;
struct TextRun;

// Where the frame goes on a terminal: a rectangle of braille cells, centred, that keeps the 4:3
// shape of the monitor the frame was made for.
struct FrameLayout {
  int Columns = 0, Rows = 0;  // the terminal
  int Left = 0, Top = 0;      // first cell of the picture
  int CellsWide = 0, CellsHigh = 0;
  int DotsWide = 0, DotsHigh = 0;  // 2 x 4 dots a cell
};

// cellWidth and cellHeight are a cell's size in any unit (pixels when the terminal tells them);
// 0 for either means the usual cell twice as high as wide.
FrameLayout FitFrame(int columns, int rows, int cellWidth = 0, int cellHeight = 0);

// Renders the graphics frame into one glyph per terminal cell and sends the cells that differ from
// what the terminal shows.
class BrailleFrame {
 public:
  // A new terminal size (or a fresh screen): the next AppendChanges repaints everything.
  void Reset(const FrameLayout& layout);
  const FrameLayout& Layout() const { return Fit; }

  // Draws the frame and its text runs into Cells.
  void Render(const Screen& screen);
  // Appends the bytes that bring the terminal from what it shows to Cells.
  void AppendChanges(std::string& out);

  // One glyph per terminal cell, row by row; ' ' where nothing is drawn.
  std::vector<uint32_t> Cells;

 private:
  struct Label {
    const TextRun* Run;
    int Column, Row, Length;  // picture cells
    bool Placed;              // it found room and goes in
  };
  void MapPixels(int width, int height);
  void MarkGlyphPixels(const Screen& screen);
  void LightDots(const Screen& screen);
  void LightPixel(std::size_t x, std::size_t y);
  void PutDots();
  void CollectLabels(const Screen& screen);
  void PlaceLabels();
  int FreeColumn(std::size_t begin, std::size_t end) const;
  static bool Crowds(const Label& other, int row, int column, int length);
  void PutLabels();

  std::vector<Label> Labels;
  std::vector<uint8_t> Glyphs;  // 1 where a text run's glyph drew a pixel
  FrameLayout Fit;
  std::vector<uint32_t> OnTerminal;  // what the terminal shows, cell by cell
  bool Repaint = true;
  // For each pixel column (row): the first dot column (row) it lights and how many.
  int MappedWidth = -1, MappedHeight = -1;
  std::vector<int> XFirst, XCount, YFirst, YCount;
  std::vector<uint8_t> Dots;  // braille bits per picture cell
};
