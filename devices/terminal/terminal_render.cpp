#include "terminal/terminal_render.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "device/keys.h"
#include "device/screen.h"
#include "picture/font.h"

namespace {

constexpr uint8_t EscapeCode = 0x1b;

InputEvent Key(uint8_t code) {
  return {InputKind::Key, code, 0};
}

// The keys of the final byte shared by ESC [ x and ESC O x; PcKey::Count for none.
PcKey CursorKey(uint8_t final) {
  switch (final) {
    case 'A':
      return PcKey::Up;
    case 'B':
      return PcKey::Down;
    case 'C':
      return PcKey::Right;
    case 'D':
      return PcKey::Left;
    case 'H':
      return PcKey::Home;
    case 'F':
      return PcKey::End;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return static_cast<PcKey>(static_cast<int>(PcKey::F1) + (final - 'P'));
    default:
      return PcKey::Count;
  }
}

// ESC [ n ~ as the VT220 and xterm number their editing and function keys.
PcKey TildeKey(int n) {
  constexpr PcKey None = PcKey::Count;
  constexpr PcKey Keys[] = {None,
                            PcKey::Home,
                            PcKey::Insert,
                            PcKey::Delete,
                            PcKey::End,
                            PcKey::PageUp,
                            PcKey::PageDown,
                            PcKey::Home,
                            PcKey::End,
                            None,
                            None,
                            PcKey::F1,
                            PcKey::F2,
                            PcKey::F3,
                            PcKey::F4,
                            PcKey::F5,
                            None,
                            PcKey::F6,
                            PcKey::F7,
                            PcKey::F8,
                            PcKey::F9,
                            PcKey::F10,
                            None,
                            PcKey::F11,
                            PcKey::F12};
  return n >= 0 && n < static_cast<int>(std::size(Keys)) ? Keys[n] : None;
}

// xterm's modifier parameter is 1 plus Shift 1, Alt 2, Ctrl 4, Meta 8.
unsigned Modifiers(int parameter) {
  const int held = parameter > 1 ? parameter - 1 : 0;
  return ((held & 1) ? KeyShift : 0u) | ((held & (2 | 8)) ? KeyAlt : 0u) |
         ((held & 4) ? KeyCtrl : 0u);
}

void PushKey(PcKey key, unsigned modifiers, std::vector<InputEvent>& out) {
  InputEvent event;
  if (key != PcKey::Count && PcKeyCode(key, modifiers, event)) out.push_back(event);
}

// The numbers of a parameter string "n;m" (0 where absent).
void ParseParameters(std::string_view text, int& first, int& second) {
  first = second = 0;
  int* at = &first;
  for (char c : text) {
    if (c == ';') {
      if (at == &second) return;
      at = &second;
    } else if (c >= '0' && c <= '9' && *at < 1000) {
      *at = *at * 10 + (c - '0');
    }
  }
}

// What the PC showed for the control codes, so that a stray one is visible and harmless.
constexpr std::array<uint16_t, 32> ControlGlyphs = {
    0x0020, 0x263a, 0x263b, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25d8, 0x25cb, 0x25d9,
    0x2642, 0x2640, 0x266a, 0x266b, 0x263c, 0x25ba, 0x25c4, 0x2195, 0x203c, 0x00b6, 0x00a7,
    0x25ac, 0x21a8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221f, 0x2194, 0x25b2, 0x25bc};

constexpr uint32_t BrailleBlank = 0x2800;
// Braille dot bits by dot row (0..3) and dot column (0..1) within a cell.
constexpr uint8_t DotBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

void AppendNumber(int n, std::string& out) {
  char digits[12];
  int length = 0;
  do {
    digits[length++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (length > 0) out += digits[--length];
}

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

void KeyDecoder::Feed(uint8_t byte, std::vector<InputEvent>& out) {
  switch (State) {
    case Ground:
      break;
    case Escape:
      if (byte == '[' || byte == 'O') {
        State = byte == '[' ? Csi : Ss3;
        Sequence.assign(1, static_cast<char>(byte));
        return;
      }
      State = Ground;
      if (AltKey(byte, out)) return;
      out.push_back(Key(EscapeCode));  // Esc, then the byte on its own
      break;
    case Csi:
      if (byte >= 0x20 && byte <= 0x3f) {
        if (Sequence.size() < 32) Sequence += static_cast<char>(byte);
        return;
      }
      State = Ground;
      if (byte >= 0x40 && byte <= 0x7e) {
        if (byte == '[' && Sequence == "[") {  // the Linux console's ESC [ [ A..E for F1..F5
          State = LinuxFunction;
          return;
        }
        Finish(byte, out);
        return;
      }
      break;  // a broken sequence is dropped; the byte counts afresh
    case Ss3:
      if ((byte >= '0' && byte <= '9') || byte == ';') {  // modifiers some terminals add
        if (Sequence.size() < 32) Sequence += static_cast<char>(byte);
        return;
      }
      State = Ground;
      if (byte >= 0x40 && byte <= 0x7e) {
        int first = 0, second = 0;
        ParseParameters(std::string_view(Sequence).substr(1), first, second);
        PushKey(CursorKey(byte), Modifiers(second != 0 ? second : first), out);
        return;
      }
      break;
    case LinuxFunction:
      State = Ground;
      if (byte >= 'A' && byte <= 'E') {
        PushKey(static_cast<PcKey>(static_cast<int>(PcKey::F1) + (byte - 'A')), 0, out);
        return;
      }
      if (byte >= 0x40 && byte <= 0x7e) return;
      break;
    case Utf8:
      if ((byte & 0xc0) == 0x80) {
        Utf8Bytes[Utf8Have++] = static_cast<char>(byte);
        if (Utf8Have < Utf8SequenceLength(static_cast<uint8_t>(Utf8Bytes[0]))) return;
        State = Ground;
        std::size_t pos = 0;
        char32_t codePoint = 0;
        uint8_t code = 0;
        if (DecodeUtf8(std::string_view(Utf8Bytes, static_cast<std::size_t>(Utf8Have)), pos,
                       codePoint) &&
            TypedTextCode(codePoint, code) && !Utf8WithAlt)
          out.push_back(Key(code));
        return;
      }
      State = Ground;  // a cut-off character is dropped
      break;
  }

  if (byte == EscapeCode) {
    State = Escape;
    Sequence.clear();
  } else if (byte == 3) {
    out.push_back({InputKind::Break, 0, 0});  // Ctrl-C stands for Ctrl-Break here
  } else if (byte == 127) {
    out.push_back(Key(8));
  } else if (byte == 0) {
    PushKey(PcKey::Digit2, KeyCtrl, out);  // Ctrl-@
  } else if (byte < 0x80) {
    out.push_back(Key(byte));
  } else if (Utf8SequenceLength(byte) > 1) {
    StartUtf8(byte, false);
  }
  // Stray continuation bytes and invalid leads are ignored.
}

void KeyDecoder::Finish(uint8_t final, std::vector<InputEvent>& out) {
  std::string_view params = std::string_view(Sequence).substr(1);
  // Private reports (mouse, focus) and anything with intermediates are no keys.
  if (!params.empty() && std::strchr("<=>?", params.front()) != nullptr) return;
  if (std::any_of(params.begin(), params.end(), [](char c) { return c >= 0x20 && c <= 0x2f; }))
    return;
  int first = 0, second = 0;
  ParseParameters(params, first, second);
  if (final == '~')
    PushKey(TildeKey(first), Modifiers(second), out);
  else if (final == 'Z')
    PushKey(PcKey::Tab, KeyShift, out);
  else
    PushKey(CursorKey(final), Modifiers(second), out);
}

void KeyDecoder::Flush(std::vector<InputEvent>& out) {
  // ESC [ and ESC O with nothing after them are Alt+[ and Alt+Shift+O.
  if ((State == Csi || State == Ss3) && Sequence.size() == 1 &&
      AltKey(static_cast<uint8_t>(Sequence[0]), out)) {
    State = Ground;
    Sequence.clear();
    return;
  }
  if (State == Escape || State == Csi || State == Ss3 || State == LinuxFunction) {
    out.push_back(Key(EscapeCode));
    for (char c : Sequence) out.push_back(Key(static_cast<uint8_t>(c)));
    if (State == LinuxFunction) out.push_back(Key('['));
  }
  State = Ground;
  Sequence.clear();
}

void KeyDecoder::StartUtf8(uint8_t lead, bool withAlt) {
  State = Utf8;
  Utf8Bytes[0] = static_cast<char>(lead);
  Utf8Have = 1;
  Utf8WithAlt = withAlt;
}

// ESC then a key's byte is that key with Alt, as terminals send Alt (or Meta) combinations. True
// when the byte was taken so (Alt with a key that has no PC code gives nothing); false for bytes
// that stand on their own after an Esc (another ESC, Ctrl-C, NUL).
bool KeyDecoder::AltKey(uint8_t byte, std::vector<InputEvent>& out) {
  PcKey key = PcKey::Count;
  unsigned modifiers = 0;
  if (byte >= 0x20 && byte < 0x7f) {
    PcKeyForCharacter(byte, key, modifiers);
  } else if (byte == 0x7f || byte == '\b') {
    key = PcKey::Backspace;
  } else if (byte == '\r') {
    key = PcKey::Enter;
  } else if (byte == '\t') {
    key = PcKey::Tab;
  } else if (byte >= 1 && byte <= 26 && byte != 3) {
    key = static_cast<PcKey>(static_cast<int>(PcKey::A) + byte - 1);  // Ctrl+Alt+letter
  } else if (byte >= 0x80) {
    if (Utf8SequenceLength(byte) > 1) StartUtf8(byte, true);
    return true;
  } else {
    return false;
  }
  PushKey(key, modifiers | KeyAlt, out);
  return true;
}

uint32_t GlyphFor(uint8_t code) {
  if (code < 32) return ControlGlyphs[code];
  if (code == 127) return 0x2302;
  if (code >= 128 && code < 160) return '?';
  return code;
}

void AppendTextOutput(std::string_view text, uint8_t& previous, bool escapes, std::string& out) {
  for (char c : text) {
    auto code = static_cast<uint8_t>(c);
    switch (code) {
      case '\r':
      case '\b':
      case 7:
        out += c;
        break;
      case '\n':
        // A lone LF keeps the column; the terminal's own LF may return the carriage too.
        if (previous == '\r' || !escapes)
          out += '\n';
        else
          out +=
              "\x1b"
              "D";
        break;
      default:
        if (code >= 32 && code < 127)
          out += c;
        else
          AppendUtf8(GlyphFor(code), out);
    }
    previous = code;
  }
}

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
  const int columns = Fit.Columns;
  Cells.assign(static_cast<std::size_t>(columns * Fit.Rows), ' ');
  const int width = screen.Width, height = screen.Height;
  if (width <= 0 || height <= 0 ||
      screen.Pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return;
  if (width != MappedWidth || height != MappedHeight) MapPixels(width, height);

  const auto cellsWide = static_cast<std::size_t>(Fit.CellsWide);
  Dots.assign(cellsWide * static_cast<std::size_t>(Fit.CellsHigh), 0);
  auto light = [&](std::size_t x, std::size_t y) {
    for (int dy = YFirst[y], dyEnd = dy + YCount[y]; dy < dyEnd; ++dy) {
      uint8_t* row = Dots.data() + static_cast<std::size_t>(dy / 4) * cellsWide;
      for (int dx = XFirst[x], dxEnd = dx + XCount[x]; dx < dxEnd; ++dx)
        row[dx / 2] |= DotBit[dy % 4][dx % 2];
    }
  };
  // The text runs' glyph pixels light no dots: the runs are shown as characters, which cover
  // only their own cells, and the dots around them show the rest of the picture.
  const auto w = static_cast<std::size_t>(width);
  Glyphs.assign(w * static_cast<std::size_t>(height), 0);
  for (const TextRun& run : screen.Texts) {
    if (run.X < 0) continue;
    ForEachTextPixel(run.Text, run.X, run.Y, width, [&](int x, int y) {
      if (x < width && y >= 0 && y < height)
        Glyphs[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)] = 1;
    });
  }
  for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
    const uint8_t* pixels = screen.Pixels.data() + y * w;
    const uint8_t* glyphs = Glyphs.data() + y * w;
    std::size_t x = 0;
    // Most of the frame is background: skip it eight pixels at a time.
    for (; x + 8 <= w; x += 8) {
      uint64_t word;
      std::memcpy(&word, pixels + x, sizeof word);
      if (word == 0) continue;
      for (std::size_t i = x; i < x + 8; ++i)
        if (pixels[i] != 0 && !glyphs[i]) light(i, y);
    }
    for (; x < w; ++x)
      if (pixels[x] != 0 && !glyphs[x]) light(x, y);
  }

  for (int cy = 0; cy < Fit.CellsHigh; ++cy) {
    const uint8_t* bits = Dots.data() + static_cast<std::size_t>(cy) * cellsWide;
    uint32_t* cells = Cells.data() + static_cast<std::size_t>((Fit.Top + cy) * columns + Fit.Left);
    for (std::size_t cx = 0; cx < cellsWide; ++cx)
      if (bits[cx] != 0) cells[cx] = BrailleBlank + bits[cx];
  }

  PlaceLabels(screen);
  for (const Label& label : Labels) {
    if (!label.Shown) continue;
    for (int i = 0; i < label.Length; ++i)
      Cells[static_cast<std::size_t>((Fit.Top + label.Row) * columns + Fit.Left + label.Column +
                                     i)] =
          GlyphFor(static_cast<uint8_t>(label.Run->Text[static_cast<std::size_t>(i)]));
  }
}

// Each text run goes in as characters from the cell of its first pixel. Cells are coarser than
// the 8x8 glyphs, so runs that stand apart in the frame can meet in cells: then a run moves right
// by whole cells until one blank cell separates it from the runs to its left on its row, and runs
// that start at the same x (a column of a table, such as the matrix entries) move together. A
// run that would be cut off at the terminal's edge moves left; one that still finds no room, or
// one that falls on the cell of another run of its column, is left out: fewer labels rather than
// two that read as one.
void BrailleFrame::PlaceLabels(const Screen& screen) {
  Labels.clear();
  const int width = screen.Width, height = screen.Height;
  for (const TextRun& run : screen.Texts) {
    if (run.Text.empty() || run.X < 0 || run.X >= width || run.Y >= height || run.Y + 8 <= 0)
      continue;
    // The characters the frame shows: those that start on it.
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
  // The cells a label may use: from the terminal's first column to its last.
  const int first = -Fit.Left, last = Fit.Columns - Fit.Left;
  auto clear = [&](const Label& label, int column) {
    for (const Label& other : Labels)
      if (other.Shown && other.Row == label.Row && other.Column < column + label.Length + 1 &&
          other.Column + other.Length + 1 > column)
        return false;
    return true;
  };
  for (std::size_t begin = 0; begin < Labels.size();) {
    std::size_t end = begin;
    while (end < Labels.size() && Labels[end].Run->X == Labels[begin].Run->X) ++end;
    // The column's cell: right of every label already placed on any of its rows.
    int column = Labels[begin].Column;
    for (bool moved = true; moved;) {
      moved = false;
      for (std::size_t i = begin; i < end; ++i)
        for (const Label& other : Labels)
          if (other.Shown && other.Row == Labels[i].Row &&
              other.Column < column + Labels[i].Length + 1 &&
              other.Column + other.Length + 1 > column) {
            column = other.Column + other.Length + 1;
            moved = true;
          }
    }
    for (std::size_t i = begin; i < end; ++i) {
      Label& label = Labels[i];
      label.Column = std::min(column, last - label.Length);
      label.Shown = label.Column >= first && clear(label, label.Column);
    }
    begin = end;
  }
}

void BrailleFrame::AppendChanges(std::string& out) {
  const int columns = Fit.Columns;
  const std::size_t count = static_cast<std::size_t>(columns * Fit.Rows);
  if (Repaint || Shown.size() != count) {
    out += "\x1b[H\x1b[2J";
    Shown.assign(count, ' ');
    Repaint = false;
  }
  if (Cells.size() != count) return;
  bool known = false;  // whether the cursor position is known
  int row = 0, column = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (Cells[i] == Shown[i]) continue;
    const int r = static_cast<int>(i) / columns, c = static_cast<int>(i) % columns;
    if (!known || r != row || c != column) {
      out += "\x1b[";
      if (known && r == row && c > column) {
        if (c - column > 1) AppendNumber(c - column, out);
        out += 'C';
      } else {
        AppendNumber(r + 1, out);
        out += ';';
        AppendNumber(c + 1, out);
        out += 'H';
      }
    }
    AppendUtf8(Cells[i], out);
    Shown[i] = Cells[i];
    row = r;
    column = c + 1;
    known = column < columns;  // at the last column the cursor stays put (no autowrap)
  }
}
