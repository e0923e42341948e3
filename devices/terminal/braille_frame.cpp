#include "terminal/braille_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "device/screen.h"
#include "device/utf8.h"
#include "picture/font.h"
#include "process/printable.h"
#include "terminal/text_output.h"

namespace {

constexpr uint32_t BrailleBlank = 0x2800;
// Braille dot bits by dot row (0..3) and dot column (0..1) within a cell.
constexpr uint8_t DotBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

// For each of `pixels` source positions the dots it lights, so that every dot covers at least one
// pixel and every pixel reaches at least one dot: shrinking, each pixel falls in exactly one dot;
// growing, each dot shows the pixel under it.
void MapAxis(int pixels, int dots, std::vector<int>& first, std::vector<int>& count) {
  first.resize(static_cast<std::size_t>(pixels));
  count.resize(static_cast<std::size_t>(pixels));
  const int64_t p = pixels, d = dots;
  for (int64_t i = 0; i < p; ++i) {
    auto at = static_cast<std::size_t>(i);
    if (d <= p) {
      first[at] = static_cast<int>(i * d / p);
      count[at] = 1;
    } else {
      int64_t a = (i * d + p - 1) / p, b = ((i + 1) * d + p - 1) / p;
      first[at] = static_cast<int>(a);
      count[at] = static_cast<int>(b - a);
    }
  }
}

}  // namespace

FrameLayout FitFrame(int columns, int rows, int cellWidth, int cellHeight) {
  FrameLayout fit;
  fit.Columns = std::max(columns, 1);
  fit.Rows = std::max(rows, 1);
  double width = 1, height = 2;
  if (cellWidth > 0 && cellHeight > 0) {
    width = cellWidth;
    height = cellHeight;
  }
  const double dotWidth = width / 2, dotHeight = height / 4;
  // The frame filled a 4:3 monitor, whatever its pixel count.
  int dotsWide = 2 * fit.Columns;
  auto dotsHigh = static_cast<int>(std::lround(dotsWide * dotWidth * 3 / (4 * dotHeight)));
  if (dotsHigh > 4 * fit.Rows) {
    dotsHigh = 4 * fit.Rows;
    dotsWide = std::min(2 * fit.Columns,
                        static_cast<int>(std::lround(dotsHigh * dotHeight * 4 / (3 * dotWidth))));
  }
  fit.DotsWide = std::max(dotsWide, 1);
  fit.DotsHigh = std::max(dotsHigh, 1);
  fit.CellsWide = (fit.DotsWide + 1) / 2;
  fit.CellsHigh = (fit.DotsHigh + 3) / 4;
  fit.Left = (fit.Columns - fit.CellsWide) / 2;
  fit.Top = (fit.Rows - fit.CellsHigh) / 2;
  return fit;
}

void BrailleFrame::Reset(const FrameLayout& layout) {
  Fit = layout;
  Repaint = true;
  MappedWidth = MappedHeight = -1;
  Cells.assign(static_cast<std::size_t>(Fit.Columns * Fit.Rows), ' ');
}

void BrailleFrame::MapPixels(int width, int height) {
  MapAxis(width, Fit.DotsWide, XFirst, XCount);
  MapAxis(height, Fit.DotsHigh, YFirst, YCount);
  MappedWidth = width;
  MappedHeight = height;
}

void BrailleFrame::Render(const Screen& screen) {
  Cells.assign(static_cast<std::size_t>(Fit.Columns * Fit.Rows), ' ');
  const int width = screen.Width, height = screen.Height;
  if (width <= 0 || height <= 0 ||
      screen.Pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return;
  if (width != MappedWidth || height != MappedHeight) MapPixels(width, height);
  MarkGlyphPixels(screen);
  LightDots(screen);
  PutDots();
  CollectLabels(screen);
  PlaceLabels();
  PutLabels();
}

// The text runs' glyph pixels light no dots: the runs are shown as characters, which cover only
// their own cells, and the dots around them show the rest of the picture.
void BrailleFrame::MarkGlyphPixels(const Screen& screen) {
  const int width = screen.Width, height = screen.Height;
  const auto w = static_cast<std::size_t>(width);
  Glyphs.assign(w * static_cast<std::size_t>(height), 0);
  for (const TextRun& run : screen.Texts) {
    if (run.X < 0) continue;
    ForEachTextPixel(run.Text, run.X, run.Y, width, [&](int x, int y) {
      if (x < width && y >= 0 && y < height)
        Glyphs[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)] = 1;
    });
  }
}

// Sets the dots that pixel (x, y) lights.
void BrailleFrame::LightPixel(std::size_t x, std::size_t y) {
  const auto cellsWide = static_cast<std::size_t>(Fit.CellsWide);
  for (int dy = YFirst[y], dyEnd = dy + YCount[y]; dy < dyEnd; ++dy) {
    uint8_t* row = Dots.data() + static_cast<std::size_t>(dy / 4) * cellsWide;
    for (int dx = XFirst[x], dxEnd = dx + XCount[x]; dx < dxEnd; ++dx)
      row[dx / 2] |= DotBit[dy % 4][dx % 2];
  }
}

void BrailleFrame::LightDots(const Screen& screen) {
  Dots.assign(static_cast<std::size_t>(Fit.CellsWide) * static_cast<std::size_t>(Fit.CellsHigh), 0);
  const auto w = static_cast<std::size_t>(screen.Width);
  for (std::size_t y = 0; y < static_cast<std::size_t>(screen.Height); ++y) {
    const uint8_t* pixels = screen.Pixels.data() + y * w;
    const uint8_t* glyphs = Glyphs.data() + y * w;
    std::size_t x = 0;
    // Most of the frame is background: skip it eight pixels at a time.
    for (; x + 8 <= w; x += 8) {
      uint64_t word;
      std::memcpy(&word, pixels + x, sizeof word);
      if (word == 0) continue;
      for (std::size_t i = x; i < x + 8; ++i)
        if (pixels[i] != 0 && !glyphs[i]) LightPixel(i, y);
    }
    for (; x < w; ++x)
      if (pixels[x] != 0 && !glyphs[x]) LightPixel(x, y);
  }
}

// The picture's cells with any dot set, as braille characters.
void BrailleFrame::PutDots() {
  const auto cellsWide = static_cast<std::size_t>(Fit.CellsWide);
  for (int cy = 0; cy < Fit.CellsHigh; ++cy) {
    const uint8_t* bits = Dots.data() + static_cast<std::size_t>(cy) * cellsWide;
    uint32_t* cells =
        Cells.data() + static_cast<std::size_t>((Fit.Top + cy) * Fit.Columns + Fit.Left);
    for (std::size_t cx = 0; cx < cellsWide; ++cx)
      if (bits[cx] != 0) cells[cx] = BrailleBlank + bits[cx];
  }
}

// Each text run goes in as characters from the cell of its first pixel, as many as start on the
// frame.
void BrailleFrame::CollectLabels(const Screen& screen) {
  Labels.clear();
  const int width = screen.Width, height = screen.Height;
  for (const TextRun& run : screen.Texts) {
    if (run.Text.empty() || run.X < 0 || run.X >= width || run.Y >= height || run.Y + 8 <= 0)
      continue;
    const int64_t length = static_cast<int64_t>(run.Text.size());
    const int visible = static_cast<int>(std::min<int64_t>(length, (width - run.X + 7) / 8));
    const int column = XFirst[static_cast<std::size_t>(run.X)] / 2;
    const int row = YFirst[static_cast<std::size_t>(std::max(run.Y, 0))] / 4;
    Labels.push_back({&run, column, row, visible, false});
  }
  // By x, then in drawing order (runs are kept in it).
  std::sort(Labels.begin(), Labels.end(), [](const Label& a, const Label& b) {
    return a.Run->X != b.Run->X ? a.Run->X < b.Run->X : a.Run < b.Run;
  });
}

// Cells are coarser than the 8x8 glyphs, so runs that stand apart in the frame can meet in cells:
// then a run moves right by whole cells until one blank cell separates it from the runs to its
// left on its row, and runs that start at the same x (a column of a table, such as the matrix
// entries) move together. A run that would be cut off at the terminal's edge moves left; one that
// still finds no room, or one that falls on the cell of another run of its column, is left out:
// fewer labels rather than two that read as one.
void BrailleFrame::PlaceLabels() {
  // The cells a label may use: from the terminal's first column to its last.
  const int first = -Fit.Left, last = Fit.Columns - Fit.Left;
  for (std::size_t begin = 0; begin < Labels.size();) {
    std::size_t end = begin;
    while (end < Labels.size() && Labels[end].Run->X == Labels[begin].Run->X) ++end;
    const int column = FreeColumn(begin, end);
    for (std::size_t i = begin; i < end; ++i) {
      Label& label = Labels[i];
      label.Column = std::min(column, last - label.Length);
      label.Placed = label.Column >= first &&
                     std::none_of(Labels.begin(), Labels.end(), [&](const Label& other) {
                       return Crowds(other, label.Row, label.Column, label.Length);
                     });
    }
    begin = end;
  }
}

// The cell for the column of labels [begin, end): right of every label already placed on any of
// its rows.
int BrailleFrame::FreeColumn(std::size_t begin, std::size_t end) const {
  int column = Labels[begin].Column;
  for (bool moved = true; moved;) {
    moved = false;
    for (std::size_t i = begin; i < end; ++i)
      for (const Label& other : Labels)
        if (Crowds(other, Labels[i].Row, column, Labels[i].Length)) {
          column = other.Column + other.Length + 1;
          moved = true;
        }
  }
  return column;
}

// Whether other is placed on row with less than one blank cell between it and the cells
// [column, column + length).
bool BrailleFrame::Crowds(const Label& other, int row, int column, int length) {
  return other.Placed && other.Row == row && other.Column < column + length + 1 &&
         other.Column + other.Length + 1 > column;
}

void BrailleFrame::PutLabels() {
  for (const Label& label : Labels) {
    if (!label.Placed) continue;
    for (int i = 0; i < label.Length; ++i)
      Cells[static_cast<std::size_t>((Fit.Top + label.Row) * Fit.Columns + Fit.Left + label.Column +
                                     i)] =
          GlyphFor(static_cast<uint8_t>(label.Run->Text[static_cast<std::size_t>(i)]));
  }
}

void BrailleFrame::AppendChanges(std::string& out) {
  const int columns = Fit.Columns;
  const std::size_t count = static_cast<std::size_t>(columns * Fit.Rows);
  if (Repaint || OnTerminal.size() != count) {
    out += "\x1b[H\x1b[2J";
    OnTerminal.assign(count, ' ');
    Repaint = false;
  }
  if (Cells.size() != count) return;
  bool known = false;  // whether the cursor position is known
  int row = 0, column = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (Cells[i] == OnTerminal[i]) continue;
    const int r = static_cast<int>(i) / columns, c = static_cast<int>(i) % columns;
    if (!known || r != row || c != column) {
      out += "\x1b[";
      if (known && r == row && c > column) {
        if (c - column > 1) out += ZeroPadded(static_cast<unsigned>(c - column), 0);
        out += 'C';
      } else {
        out += ZeroPadded(static_cast<unsigned>(r + 1), 0);
        out += ';';
        out += ZeroPadded(static_cast<unsigned>(c + 1), 0);
        out += 'H';
      }
    }
    AppendUtf8(Cells[i], out);
    OnTerminal[i] = Cells[i];
    row = r;
    column = c + 1;
    known = column < columns;  // at the last column the cursor stays put (no autowrap)
  }
}
