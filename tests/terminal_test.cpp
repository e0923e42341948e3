/*
 * Tests both directions of the terminal device: bytes typed at it become PC key events, and text
 * and graphics screens become bytes sent to it. For graphics, FitFrame chooses the area,
 * BrailleFrame.Render turns a Screen into one code point per terminal cell, and AppendChanges
 * sends the cells that differ from what was sent before. Most frame tests read the cells directly;
 * one also plays the bytes into a fake terminal and compares the two. The last test draws real
 * matrix displays and reads their labels back from the cells.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "device/screen.h"
#include "fake_terminal.h"
#include "picture/font.h"
#include "runtime/the_screen.h"
#include "terminal/braille_frame.h"
#include "terminal/key_decoder.h"
#include "terminal/text_output.h"
#include "visual/visual.h"
#include "visual_fixture.h"

namespace {

// Feeds the bytes one at a time, as they may arrive. The flush at the end stands for no more input
// coming: it is what turns a lone Esc, still waiting for a possible sequence, into code 27.
std::vector<InputEvent> Decode(std::string_view bytes, bool flush = true) {
  KeyDecoder decoder;
  std::vector<InputEvent> out;
  for (char c : bytes) decoder.Feed(static_cast<uint8_t>(c), out);
  if (flush && decoder.Pending()) decoder.Flush(out);
  return out;
}

// Events written compactly: "a" for code 97, "0:72" for a scan code, "B" for a break.
std::string Describe(const std::vector<InputEvent>& events) {
  // Code 0 marks a key without a character, so only then is the scan code written; a NUL byte
  // reads "0:3".
  std::string text;
  for (const InputEvent& e : events) {
    if (!text.empty()) text += ' ';
    if (e.Kind == InputKind::Break)
      text += "B";
    else if (e.Code == 0)
      text += "0:" + std::to_string(e.Scan);
    else
      text += std::to_string(e.Code);
  }
  return text;
}

TEST(TerminalKeys, SequencesAndBytesDecodeToPcKeys) {
  // string_view rather than a C string, so that the case with a NUL byte keeps its length.
  struct Case {
    std::string_view Bytes, Expected;
  };
  // In the sequences with a modifier, the number is 1 plus Shift 1, Alt 2, Ctrl 4: "1;5A" is Ctrl
  // with Up, and 7, Alt with Ctrl, gives the Alt code 152. Shift leaves Up at 72 but turns F1 from
  // 59 into 84. An unknown sequence is swallowed whole, so the q after it still arrives, and an
  // Esc inside an unfinished one starts afresh. One literal is split because "\x1b1" would be read
  // as a single hex escape.
  const Case cases[] = {
      {"\x1b[A", "0:72"},
      {"\x1bOA", "0:72"},
      {"\x1b[B", "0:80"},
      {"\x1bOB", "0:80"},
      {"\x1b[C", "0:77"},
      {"\x1b[D", "0:75"},
      {"\x1b[H", "0:71"},
      {"\x1bOH", "0:71"},
      {"\x1b[1~", "0:71"},
      {"\x1b[7~", "0:71"},
      {"\x1b[F", "0:79"},
      {"\x1bOF", "0:79"},
      {"\x1b[4~", "0:79"},
      {"\x1b[8~", "0:79"},
      {"\x1b[5~", "0:73"},
      {"\x1b[6~", "0:81"},
      {"\x1b[2~", "0:82"},
      {"\x1b[3~", "0:83"},
      {"\x1bOP", "0:59"},
      {"\x1bOS", "0:62"},
      {"\x1b[11~", "0:59"},
      {"\x1b[15~", "0:63"},
      {"\x1b[17~", "0:64"},
      {"\x1b[21~", "0:68"},
      {"\x1b[[A", "0:59"},
      {"\x1b[[E", "0:63"},
      {"\x1b[1;5A", "0:141"},
      {"\x1b[3;2~", "0:83"},
      {"\x1b[1;3D", "0:155"},
      {"\x1b[1;7A", "0:152"},
      {"\x1b[5;5~", "0:132"},
      {"\x1b[15;5~", "0:98"},
      {"\x1b[24;3~", "0:140"},
      {"\x1b[23~", "0:133"},
      {"\x1bO5C", "0:116"},
      {"\x1b[1;2A", "0:72"},
      {"\x1bO2P", "0:84"},
      {"\x1b[Z", "0:15"},
      // Editing keys and control codes.
      {"\x7f", "8"},
      {"\b", "8"},
      {"\r", "13"},
      {"a", "97"},
      {"\x03", "B"},
      {std::string_view("\0", 1), "0:3"},
      // UTF-8: Latin-1 characters become their codes, others are dropped.
      {"\xc3\xa9", "233"},
      {"\xc2\xa0", "160"},
      {"\xc3\xbf", "255"},
      {"\xc2\x85", ""},
      {"\xed\xa0\x80", ""},
      {"\xf4\x90\x80\x80", ""},
      {"\xe2\x82\xac", ""},
      {"\xf0\x9f\x98\x80x", "120"},
      {"\xc1\xa9", ""},
      {"\xe0\x83\xa9", ""},
      {"\xa9z", "122"},
      {"\xc3z", "122"},
      // Esc alone; Esc with a key is Alt with it (no character); sequences that are no keys.
      {"\x1b", "27"},
      {"\x1bx", "0:45"},
      {"\x1bX", "0:45"},
      {"\x1b\x18", "0:45"},
      {"\x1b"
       "1",
       "0:120"},
      {"\x1b-", "0:130"},
      {"\x1b\x7f", "0:14"},
      {"\x1b\r", "0:28"},
      {"\x1b ", "32"},
      {"\x1b\xc3\xa9x", "120"},
      {"\x1b\x03", "27 B"},
      {"\x1b\x1b", "27 27"},
      {"\x1b\x1b[A", "27 0:72"},
      {"\x1b[", "0:26"},
      {"\x1bO", "0:24"},
      {"\x1b[<0;3;4Mq", "113"},
      {"\x1b[?1;2cq", "113"},
      {"\x1b[99~q", "113"},
      {"\x1b[1\r", "13"},
      {"\x1b[12\x1b[B", "0:80"},
      {"ab\x1b[Ac", "97 98 0:72 99"},
  };
  for (const Case& c : cases) EXPECT_EQ(Describe(Decode(c.Bytes)), c.Expected) << c.Bytes;
}

// Pending tells the caller whether to wait or flush: true after a lone Esc and after a UTF-8 lead
// byte, false again once the key or character is complete.
TEST(TerminalKeys, OnlyAnUnfinishedSequenceWaitsForMore) {
  KeyDecoder decoder;
  std::vector<InputEvent> out;
  decoder.Feed(0x1b, out);
  EXPECT_TRUE(decoder.Pending());
  EXPECT_TRUE(out.empty());
  decoder.Feed('[', out);
  decoder.Feed('A', out);
  EXPECT_FALSE(decoder.Pending());
  decoder.Feed(0xc3, out);
  EXPECT_TRUE(decoder.Pending());
  decoder.Feed(0xa9, out);
  EXPECT_FALSE(decoder.Pending());
  EXPECT_EQ(Describe(out), "0:72 233");
}

// previous is the code written just before this text. It matters only for a leading LF, which is
// sent as it is after a CR.
std::string TextOutput(std::string_view text, uint8_t previous = '\n') {
  std::string out;
  AppendTextOutput(text, previous, true, out);
  return out;
}

TEST(TerminalText, CodesAreSentAsLatin1OrGlyphs) {
  struct Case {
    std::string_view Text, Sent;
  };
  // Codes that would act as controls are shown as characters instead: 0x1b becomes a left arrow,
  // 0x7f a small house and NUL a space, while 0x9b, which some terminals take as the start of a
  // sequence, becomes "?". The lone LF is sent as Esc D, which moves down without returning to
  // column 0.
  const Case cases[] = {
      {"Enter 2nd row", "Enter 2nd row"},
      {"\r\n", "\r\n"},
      {"a\b \b", "a\b \b"},
      {"\a", "\a"},
      {"x\ny",
       "x\x1b"
       "Dy"},  // a lone LF keeps the column
      {"\xe9\xa0\xff", "\xc3\xa9\xc2\xa0\xc3\xbf"},
      {"\x9b", "?"},
      {"\x1b", "\xe2\x86\x90"},
      {"\x7f", "\xe2\x8c\x82"},
      {std::string_view("\0", 1), " "},
  };
  for (const Case& c : cases) EXPECT_EQ(TextOutput(c.Text), c.Sent) << c.Text;
  // The CR of a CR LF split over two writes still counts.
  EXPECT_EQ(TextOutput("\n", '\r'), "\n");
}

// No code written or drawn can reach the terminal as a control: the only C0 bytes are CR, LF, BS
// and BEL, and what decodes from UTF-8 is never a C1 control.
TEST(TerminalText, NoCodeBecomesAControlSequence) {
  // Every code is written as if after a CR. Otherwise code 10 would be sent as Esc D, and its
  // first byte would fail the check below.
  for (int code = 0; code < 256; ++code) {
    const std::string sent = TextOutput(std::string(1, static_cast<char>(code)), '\r');
    ASSERT_FALSE(sent.empty());
    const auto lead = static_cast<uint8_t>(sent[0]);
    if (sent.size() == 1) {
      // A single byte must be printable ASCII, 32 to 126, or one of the four controls allowed; 127
      // is neither.
      EXPECT_TRUE(lead >= 32 ? lead < 127
                             : std::string_view("\r\n\b\a").find(sent[0]) != std::string_view::npos)
          << code;
      continue;
    }
    // Decodes the UTF-8 by hand: a two-byte lead carries 5 bits, a three-byte lead 4, and each
    // further byte 6. E2 86 90 gives 2, then 0x86, then 0x2190, the left arrow.
    uint32_t decoded = lead < 0xe0 ? lead & 0x1fu : lead & 0x0fu;
    for (std::size_t i = 1; i < sent.size(); ++i) {
      ASSERT_EQ(static_cast<uint8_t>(sent[i]) & 0xc0, 0x80) << code;
      decoded = decoded << 6 | (static_cast<uint8_t>(sent[i]) & 0x3fu);
    }
    // Fails for a four-byte sequence, and for three bytes where two would do.
    EXPECT_EQ(sent.size(), decoded < 0x800 ? 2u : 3u) << code;
    EXPECT_FALSE(decoded >= 0x80 && decoded < 0xa0) << code;
    // Ties written text to the font's table, so that a code looks the same whichever way it is
    // shown.
    EXPECT_EQ(decoded, GlyphFor(static_cast<uint8_t>(code)));
    if (code >= 160) {
      EXPECT_EQ(decoded, static_cast<uint32_t>(code));
    }
  }
}

TEST(TerminalFrame, LayoutKeepsTheMonitorShape) {
  struct Case {
    int Columns, Rows, CellWidth, CellHeight;
    int DotsWide, DotsHigh, Left, Top;
  };
  // A cell holds 2 dots across and 4 down, and the picture is 4:3. In the first case 200 dots
  // across give 150 down, or 37.5 rows; 38 are used and one is left above. In the third a dot is 5
  // by 3.75 pixels, so 160 dots down are 600 pixels, needing 800 across: again 160 dots. A cell
  // size of 0 by 0 gives the same shape as cells twice as high as wide.
  const Case cases[] = {
      {100, 40, 0, 0, 200, 150, 0, 1},     // width-bound: 38 rows used, centred
      {200, 40, 0, 0, 213, 160, 46, 0},    // height-bound: centred across
      {100, 40, 10, 15, 160, 160, 10, 0},  // squat cells reported by the terminal
      {80, 24, 8, 16, 128, 96, 8, 0},     {1, 1, 0, 0, 2, 2, 0, 0},
  };
  for (const Case& c : cases) {
    FrameLayout fit = FitFrame(c.Columns, c.Rows, c.CellWidth, c.CellHeight);
    EXPECT_EQ(fit.DotsWide, c.DotsWide) << c.Columns << "x" << c.Rows;
    EXPECT_EQ(fit.DotsHigh, c.DotsHigh) << c.Columns << "x" << c.Rows;
    EXPECT_EQ(fit.Left, c.Left) << c.Columns << "x" << c.Rows;
    EXPECT_EQ(fit.Top, c.Top) << c.Columns << "x" << c.Rows;
    // The margin and the picture together must stay inside the terminal, even at a single cell.
    EXPECT_LE(fit.Left + fit.CellsWide, c.Columns);
    EXPECT_LE(fit.Top + fit.CellsHigh, c.Rows);
  }
}

Screen BlankFrame(int width, int height) {
  Screen screen;
  screen.Graphics = true;
  screen.Width = width;
  screen.Height = height;
  screen.Pixels.assign(static_cast<std::size_t>(width * height), 0);
  return screen;
}

// x and y must lie inside the screen; nothing here checks them.
void Set(Screen& screen, int x, int y, uint8_t colour = 15) {
  screen.Pixels[static_cast<std::size_t>(y * screen.Width + x)] = colour;
}

// In the braille block, U+2800 to U+28FF, each of the low eight bits is one dot, so the bits set
// are the dots lit. Spaces and label characters are outside the block and count as none.
int LitDots(const BrailleFrame& frame) {
  int count = 0;
  for (uint32_t cell : frame.Cells)
    if (cell >= 0x2800 && cell <= 0x28ff) count += std::popcount(cell - 0x2800);
  return count;
}

// Cells cover the whole terminal row by row, margins included. Column and row count from 0, while
// the cursor sequences count from 1.
uint32_t CellAt(const BrailleFrame& frame, int column, int row) {
  return frame.Cells[static_cast<std::size_t>(row * frame.Layout().Columns + column)];
}

// Every dot is the OR of the pixels it covers: a single pixel anywhere lights its dot (never
// vanishes), and a full frame lights every dot of the picture, shrunk or grown.
TEST(TerminalFrame, EveryPixelReachesADotAndEveryDotCoversAPixel) {
  struct Case {
    int Width, Height, Columns, Rows;
  };
  const Case cases[] = {
      {640, 480, 100, 40}, {640, 350, 80, 24}, {40, 30, 100, 40}, {640, 480, 400, 150}};
  for (const Case& c : cases) {
    BrailleFrame frame;
    frame.Reset(FitFrame(c.Columns, c.Rows));
    const FrameLayout& fit = frame.Layout();
    // Only when neither direction is enlarged does a pixel fall on exactly one dot. Enlarged, it
    // may light several: 40 pixels over 200 dots make each five dots wide.
    const bool shrinking = fit.DotsWide <= c.Width && fit.DotsHigh <= c.Height;

    Screen full = BlankFrame(c.Width, c.Height);
    std::fill(full.Pixels.begin(), full.Pixels.end(), 1);
    frame.Render(full);
    // Equality also shows that no dot outside the picture is lit. The pixels have colour 1, so the
    // dimmest non-zero index must count too.
    EXPECT_EQ(LitDots(frame), fit.DotsWide * fit.DotsHigh) << c.Width << " on " << c.Columns;

    std::mt19937 random(7);
    for (int i = 0; i < 200; ++i) {
      Screen one = BlankFrame(c.Width, c.Height);
      // The first round takes the bottom right pixel, where a rounding mistake would push the dot
      // off the picture; the seed is fixed, so that a failure repeats.
      const int x = i == 0 ? c.Width - 1 : static_cast<int>(random() % unsigned(c.Width));
      const int y = i == 0 ? c.Height - 1 : static_cast<int>(random() % unsigned(c.Height));
      Set(one, x, y);
      frame.Render(one);
      const int lit = LitDots(frame);
      if (shrinking) {
        ASSERT_EQ(lit, 1) << x << "," << y;
      } else {
        ASSERT_GE(lit, 1) << x << "," << y;
      }
    }
  }
}

TEST(TerminalFrame, PixelsLandOnTheirBrailleDots) {
  BrailleFrame frame;
  frame.Reset(FitFrame(100, 40));  // 200 x 150 dots from row 1
  struct Case {
    int X, Y, Column, Row;
    uint32_t Glyph;
  };
  // A dot covers 3.2 pixels each way, so x = 3 is still dot 0 and x = 4 is dot 1. Pixel 639,479 is
  // dot 199,149: column 99, row 1 + 37, and within the cell the right dot of the second line,
  // 0x10. The bottom line breaks the bit order: its left dot is 0x40, as for y = 10.
  const Case cases[] = {
      {0, 0, 0, 1, 0x2801},       {3, 0, 0, 1, 0x2801},       {4, 0, 0, 1, 0x2808},
      {0, 4, 0, 1, 0x2802},       {0, 10, 0, 1, 0x2840},      {639, 479, 99, 38, 0x2810},
      {320, 240, 50, 19, 0x2840}, {319, 239, 49, 19, 0x2820},
  };
  for (const Case& c : cases) {
    Screen screen = BlankFrame(640, 480);
    Set(screen, c.X, c.Y);
    frame.Render(screen);
    EXPECT_EQ(CellAt(frame, c.Column, c.Row), c.Glyph) << c.X << "," << c.Y;
    EXPECT_EQ(LitDots(frame), 1);
  }
}

// A text run as the graphics services draw it: its glyphs' pixels, and the run.
void DrawRun(Screen& screen, int x, int y, const std::string& text, uint8_t colour = 15) {
  // Pixels above, below or right of the screen are dropped before Set, which would write outside
  // the array.
  ForEachTextPixel(text, x, y, screen.Width, [&](int px, int py) {
    if (px < screen.Width && py >= 0 && py < screen.Height) Set(screen, px, py, colour);
  });
  // The run is recorded beside its pixels, since the frame needs it to show characters and to
  // leave the glyphs' dots out.
  screen.Texts.push_back({x, y, text});
}

TEST(TerminalFrame, TextRunsAreCharactersAndTheirGlyphsLightNoDots) {
  BrailleFrame frame;
  frame.Reset(FitFrame(100, 40));
  Screen screen = BlankFrame(640, 480);
  DrawRun(screen, 361, 202, "col1");
  Set(screen, 361 + 40, 202);                     // one point just past the run
  screen.Texts.push_back({-1, 100, "gone"});      // negative x: not drawn at all
  screen.Texts.push_back({636, 100, "\xe9xyz"});  // only the first character starts on screen
  frame.Render(screen);

  // The cell of the run's first pixel: x 361 is dot 112, so column 56; y 202 is dot 63, so row 15
  // of the picture, and 16 with the empty row above it.
  const int column = 361 * 200 / 640 / 2, row = 1 + 202 * 150 / 480 / 4;
  std::u32string text;
  for (int i = 0; i < 4; ++i) text += static_cast<char32_t>(CellAt(frame, column + i, row));
  EXPECT_EQ(text, U"col1");
  EXPECT_EQ(LitDots(frame), 1) << "only the point past the run";
  // x 636 is dot 198, in the last column, so the first character takes that cell and the other
  // three have no room.
  EXPECT_EQ(CellAt(frame, 99, 1 + 100 * 150 / 480 / 4), 0xe9u);
  // The run with negative x must be left out whole, not moved to the edge; its first letter would
  // show that.
  for (int c = 0; c < 100; ++c) EXPECT_NE(CellAt(frame, c, 1 + 100 * 150 / 480 / 4), U'g');
}

// A label covers its own cells and no more: every other cell is as the picture without the label
// would be, at any size (a terminal of 300 columns showed blanks for ten cells after "col2", where
// the axis runs).
TEST(TerminalFrame, LabelsCoverOnlyTheirOwnCells) {
  const int sizes[][2] = {{300, 100}, {200, 60}, {100, 40}, {80, 24}, {40, 12}};
  for (const auto& size : sizes) {
    Screen plain = BlankFrame(640, 480);
    for (int x = 0; x < 640; ++x) Set(plain, x, 240);  // the x-axis
    for (int y = 0; y < 480; ++y) Set(plain, 320, y);  // the y-axis
    Set(plain, 437, 233);                              // points of the trace near the label
    Set(plain, 410, 247);
    // The label across the x-axis; what its glyphs drew over is gone from the picture.
    Screen labelled = plain;
    DrawRun(labelled, 400, 236, "col2", 14);
    // Colour 14 is used by the label alone, so it marks exactly the pixels its glyphs replaced,
    // parts of the axis among them. Clearing those in the plain picture makes the two frames
    // comparable outside the label.
    for (std::size_t i = 0; i < plain.Pixels.size(); ++i)
      if (labelled.Pixels[i] == 14) plain.Pixels[i] = 0;
    BrailleFrame without, with;
    without.Reset(FitFrame(size[0], size[1]));
    with.Reset(FitFrame(size[0], size[1]));
    without.Render(plain);
    with.Render(labelled);
    int characters = 0;
    for (std::size_t i = 0; i < with.Cells.size(); ++i) {
      // A cell holding a character of the label is counted instead of compared. The 2 is accepted
      // only straight after an l, so a stray digit elsewhere would fail as a difference.
      if (with.Cells[i] >= 'a' && with.Cells[i] <= 'z') {
        ++characters;
        continue;
      }
      if (with.Cells[i] == U'2' && i > 0 && with.Cells[i - 1] == U'l') {
        ++characters;
        continue;
      }
      ASSERT_EQ(with.Cells[i], without.Cells[i])
          << size[0] << "x" << size[1] << " cell " << i % static_cast<std::size_t>(size[0]) << ","
          << i / static_cast<std::size_t>(size[0]);
    }
    // Exactly the four characters of "col2": none lost at small sizes, none repeated at large
    // ones.
    EXPECT_EQ(characters, 4) << size[0] << "x" << size[1];
  }
}

// What the terminal shows after bytes, which hold nothing it does not know.
void Apply(FakeTerminal& terminal, const std::string& bytes) {
  // The assertion leaves only this function, so a caller goes on after a failure here.
  terminal.Feed(bytes);
  ASSERT_EQ(terminal.Unexpected(), "");
}

TEST(TerminalFrame, OnlyChangedCellsAreSentAndTheTerminalEndsUpRight) {
  BrailleFrame frame;
  frame.Reset(FitFrame(100, 40));
  // The terminal starts full of "#", so a cell the first painting missed would differ from the
  // frame.
  FakeTerminal terminal(100, 40, U'#');
  Screen screen = BlankFrame(640, 480);
  for (int x = 0; x < 640; ++x) Set(screen, x, 239);
  screen.Texts.push_back({30, 429, "1.0"});

  std::string sent;
  frame.Render(screen);
  frame.AppendChanges(sent);
  EXPECT_EQ(sent.rfind("\x1b[H\x1b[2J", 0), 0u) << "a fresh screen is painted whole";
  Apply(terminal, sent);
  ASSERT_TRUE(std::equal(frame.Cells.begin(), frame.Cells.end(), terminal.Cells().begin()));

  // AppendChanges adds to the string, so it is emptied before each use.
  sent.clear();
  frame.Render(screen);
  frame.AppendChanges(sent);
  EXPECT_EQ(sent, "") << "nothing changed, nothing sent";

  // One trace point: one cell, positioned and written.
  Set(screen, 400, 100);
  frame.Render(screen);
  sent.clear();
  frame.AppendChanges(sent);
  // Pixel 400,100 is dot 125,31: column 62, row 8, counted from 1 in the sequence as 9;63. The dot
  // is the right one of the bottom line, 0x80, and U+2880 is E2 A2 80 in UTF-8.
  EXPECT_EQ(sent, "\x1b[9;63H\xe2\xa2\x80");
  Apply(terminal, sent);

  // Many random frames, each sent as changes only: the terminal always matches.
  std::mt19937 random(11);
  for (int step = 0; step < 300; ++step) {
    // Colour 0 or 15 at random, so that dots go out as well as come on.
    for (int k = 0; k < 6; ++k)
      Set(screen, static_cast<int>(random() % 640), static_cast<int>(random() % 480),
          static_cast<uint8_t>(random() % 2 * 15));
    frame.Render(screen);
    sent.clear();
    frame.AppendChanges(sent);
    // Six pixels touch at most six cells, and a cell costs at most 12 bytes: 9 for a position such
    // as 39;100 with its Esc, brackets and H, and 3 for the glyph.
    EXPECT_LE(sent.size(), 6u * 12u);
    Apply(terminal, sent);
    ASSERT_TRUE(std::equal(frame.Cells.begin(), frame.Cells.end(), terminal.Cells().begin()))
        << "step " << step;
  }

  // A new size repaints everything.
  frame.Reset(FitFrame(100, 40));
  // Neither the size nor the screen has changed, so it is Reset alone that makes the frame forget
  // what the terminal shows.
  frame.Render(screen);
  sent.clear();
  frame.AppendChanges(sent);
  EXPECT_EQ(sent.rfind("\x1b[H\x1b[2J", 0), 0u);
}

// The display's labels (the four entries, "col1" and "col2") as the terminal shows them: each a
// word of its own on its row, whole, never run into another.
struct Word {
  std::string Text;
  int Column, Row;
};
// Collects words in reading order, row by row. Labels that touch come out as one word, which
// matches no label, and that is how the test below finds them run together.
std::vector<Word> Words(const BrailleFrame& frame) {
  std::vector<Word> words;
  const FrameLayout& fit = frame.Layout();
  for (int row = 0; row < fit.Rows; ++row) {
    for (int column = 0; column < fit.Columns; ++column) {
      const uint32_t c = CellAt(frame, column, row);
      // Braille cells separate words just as spaces do, so a label may stand right beside the
      // drawing.
      const bool text = c != U' ' && !(c >= 0x2800 && c <= 0x28ff);
      // A word goes on only if the last one is on this row and ends just before this column. The
      // emptiness test must come before back() is used.
      const bool starts =
          text && (column == 0 || words.empty() || words.back().Row != row ||
                   words.back().Column + static_cast<int>(words.back().Text.size()) != column);
      if (!text) continue;
      if (starts) words.push_back({"", column, row});
      words.back().Text += static_cast<char>(c);
    }
  }
  return words;
}

TEST(TerminalFrame, EntriesAndLabelsReadApartAtEverySize) {
  const Matrix matrices[] = {
      {{{1, 2}, {-1, 0.5}}},        {{{1, 0}, {0, 1}}},
      {{{-1, -2}, {-3, -4}}},       {{{2, -1}, {1, 3}}},
      {{{0.5, -0.25}, {1.75, -2}}}, {{{8, -8}, {-0.125, 0.001}}},
      {{{-1.5, 2.5}, {3.5, -4.5}}}, {{{1, 1}, {-1, 1}}},
      {{{0, -1}, {1, 0}}},          {{{-7.25, 7.75}, {-0.01, 0.01}}},
      {{{3, 0}, {0, -3}}},          {{{1.25, -7}, {6.5, -0.5}}},
  };
  // At these sizes all six labels must be shown. At the tiny ones below, labels may be left out,
  // but one that is shown must still be whole and apart.
  const int readable[][2] = {{80, 24},  {40, 12},  {41, 13},  {60, 20},
                             {100, 40}, {132, 43}, {300, 100}};
  const int tiny[][2] = {{10, 5}, {16, 8}, {20, 6}, {30, 10}, {39, 11}, {40, 8}};
  for (const Matrix& m : matrices) {
    OpenGraphicsScreen();
    DrawAxes();
    DrawEntries(m);
    DrawColumnVector("col1", 0, 0, m.A[0][0], m.A[1][0]);
    DrawColumnVector("col2", 0, 0, m.A[0][1], m.A[1][1]);
    // In reading order for the entries, which the search below relies on. The texts come from
    // FormatEntry itself, so this test judges where labels stand, not how numbers are written.
    const std::string labels[] = {FormatEntry(m.A[0][0]),
                                  FormatEntry(m.A[0][1]),
                                  FormatEntry(m.A[1][0]),
                                  FormatEntry(m.A[1][1]),
                                  "col1",
                                  "col2"};
    const std::string name = labels[0] + " " + labels[1] + " / " + labels[2] + " " + labels[3];
    // size is columns, then rows. An assertion that fails ends only this call, and the other sizes
    // are still checked.
    auto check = [&](const int* size, bool all) {
      BrailleFrame frame;
      frame.Reset(FitFrame(size[0], size[1]));
      frame.Render(TheScreen);
      const std::vector<Word> words = Words(frame);
      const std::string where =
          name + " at " + std::to_string(size[0]) + "x" + std::to_string(size[1]);
      // Every word is one whole label, each label at most once.
      std::vector<const Word*> found(6, nullptr);
      for (const Word& word : words) {
        bool known = false;
        // Takes the first free label with the same text. With 1, 1, -1, 1 the three words "1"
        // become the first, second and fourth entries in reading order; one more "1" would find no
        // place and fail.
        for (int i = 0; i < 6 && !known; ++i)
          if (word.Text == labels[i] && !found[static_cast<std::size_t>(i)]) {
            found[static_cast<std::size_t>(i)] = &word;
            known = true;
          }
        ASSERT_TRUE(known) << where << ": \"" << word.Text << "\" is no label";
      }
      // At tiny sizes some of the pointers may be null, so the checks that follow them must not
      // run.
      if (!all) return;
      for (int i = 0; i < 6; ++i)
        ASSERT_NE(found[static_cast<std::size_t>(i)], nullptr)
            << where << ": " << labels[i] << " missing";
      // The entry table keeps its order and its columns.
      const Word &a11 = *found[0], &a12 = *found[1], &a21 = *found[2], &a22 = *found[3];
      EXPECT_EQ(a11.Row, a12.Row) << where;
      EXPECT_EQ(a21.Row, a22.Row) << where;
      EXPECT_LT(a11.Row, a21.Row) << where;
      EXPECT_EQ(a11.Column, a21.Column) << where;
      EXPECT_EQ(a12.Column, a22.Column) << where;
      // Strictly greater, so at least one cell stays free between the columns: after "1.0" at
      // column 5 the next entry starts at 9 or later.
      EXPECT_GT(a12.Column, a11.Column + static_cast<int>(a11.Text.size())) << where;
      EXPECT_GT(a22.Column, a21.Column + static_cast<int>(a21.Text.size())) << where;
    };
    for (const auto& size : readable) check(size, true);
    for (const auto& size : tiny) check(size, false);
  }
}

}  // namespace
