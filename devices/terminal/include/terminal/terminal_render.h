// The terminal device's own logic, apart from its I/O so that it can be tested: decoding the bytes
// a terminal sends for keys, making text safe to send, and turning the graphics frame into braille
// cells of which only the changed ones are sent.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "device/device.h"
#include "device/utf8.h"

struct Screen;
struct TextRun;

// Turns the bytes read from the terminal into key events. Cursor and function keys come as
// ESC [ ... or ESC O ... sequences, Alt with a key as ESC and the key's byte; a lone ESC can only
// be told from the start of one by time, so the caller calls Flush when nothing followed it for a
// short while.
class KeyDecoder {
 public:
  void Feed(uint8_t byte, std::vector<InputEvent>& out);
  // An escape sequence or a UTF-8 character is incomplete.
  bool Pending() const { return State != Ground; }
  // Nothing more came: a bare ESC is the Esc key, and what followed it ordinary keys.
  void Flush(std::vector<InputEvent>& out);

 private:
  enum Phase : uint8_t { Ground, Escape, Csi, Ss3, LinuxFunction, Utf8 };
  void Finish(uint8_t final, std::vector<InputEvent>& out);
  bool AltKey(uint8_t byte, std::vector<InputEvent>& out);
  void StartUtf8(uint8_t lead, bool withAlt);
  Phase State = Ground;
  std::string Sequence;  // the bytes after ESC so far
  char Utf8Bytes[4] = {};
  int Utf8Have = 0;
  bool Utf8WithAlt = false;  // typed with Alt: no character
};

// The Unicode character a code 0..255 of the screen is shown as: Latin-1 for the printable codes,
// the old PC glyphs for the control codes, '?' for the C1 range (which has no glyphs). Never a
// control character.
uint32_t GlyphFor(uint8_t code);

// Appends what to send to the terminal for text written to the text screen: CR, BS and BEL as
// they are, LF as a line feed that keeps the column, every other code as its glyph in UTF-8.
// previous is the last code sent before (for CR LF pairs); it is updated. Without escapes (a dumb
// terminal) a lone LF is sent as it is.
void AppendTextOutput(std::string_view text, uint8_t& previous, bool escapes, std::string& out);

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
  // A new terminal size (or a fresh screen): the next Update repaints everything.
  void Reset(const FrameLayout& layout);
  const FrameLayout& Layout() const { return Fit; }

  // Draws the frame and its text runs into Cells.
  void Render(const Screen& screen);
  // Appends the bytes that bring the terminal from what it shows to Cells.
  void AppendChanges(std::string& out);

  // One glyph per terminal cell, row by row; ' ' where nothing is drawn.
  std::vector<uint32_t> Cells;

 private:
  void MapPixels(int width, int height);
  void PlaceLabels(const Screen& screen);
  struct Label {
    const TextRun* Run;
    int Column, Row, Length;  // picture cells
    bool Shown;
  };
  std::vector<Label> Labels;
  std::vector<uint8_t> Glyphs;  // 1 where a text run's glyph drew a pixel
  FrameLayout Fit;
  std::vector<uint32_t> Shown;
  bool Repaint = true;
  // For each pixel column (row): the first dot column (row) it lights and how many.
  int MappedWidth = -1, MappedHeight = -1;
  std::vector<int> XFirst, XCount, YFirst, YCount;
  std::vector<uint8_t> Dots;  // braille bits per picture cell
};
