// A terminal for the tests of the terminal device: a grid of characters and a cursor that shows
// what was sent to it, as a terminal would, for the bytes the device sends. Anything else is noted
// in Unexpected, so that a test can insist that nothing else was sent. It never wraps (the device
// turns autowrap off for the frame): a character in the last column stays there and the next one
// overwrites it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "device/utf8.h"
#include "process/printable.h"

class FakeTerminal {
 public:
  // Every cell shows blank at first.
  FakeTerminal(int columns, int rows, char32_t blank = U' ')
      : Columns(columns), Rows(rows), Grid(static_cast<std::size_t>(columns * rows), blank) {}

  // Takes bytes as sent; a sequence or character cut off at the end is finished by the next Feed.
  void Feed(std::string_view bytes) {
    Held.append(bytes);
    std::size_t at = 0;
    while (at < Held.size()) {
      const std::size_t used = Take(std::string_view(Held).substr(at));
      if (used == 0) break;
      at += used;
    }
    Held.erase(0, at);
  }

  char32_t At(int column, int row) const {
    return Grid[static_cast<std::size_t>(row * Columns + column)];
  }
  // Row by row.
  const std::vector<char32_t>& Cells() const { return Grid; }
  // One row in UTF-8.
  std::string RowText(int row) const {
    std::string text;
    for (int column = 0; column < Columns; ++column) AppendUtf8(At(column, row), text);
    return text;
  }
  // What was sent that this terminal does not know, each described in brackets.
  const std::string& Unexpected() const { return Strange; }

  const int Columns, Rows;

 private:
  // Acts on the sequence, control or character at the start of bytes; the bytes it took, 0 when
  // it is not complete yet.
  std::size_t Take(std::string_view bytes) {
    const auto lead = static_cast<uint8_t>(bytes[0]);
    if (lead == 0x1b) return Escape(bytes);
    if (lead < 0x20) {
      Control(lead);
      return 1;
    }
    const auto length = static_cast<std::size_t>(Utf8SequenceLength(lead));
    if (length == 0) return Note(bytes.substr(0, 1));
    if (bytes.size() < length) return 0;
    std::size_t used = 0;
    char32_t c = 0;
    if (!DecodeUtf8(bytes, used, c)) return Note(bytes.substr(0, used));
    Put(c);
    return used;
  }

  std::size_t Escape(std::string_view bytes) {
    if (bytes.size() < 2) return 0;
    if (bytes[1] == 'D') {  // index: the next row, same column
      Down();
      return 2;
    }
    if (bytes[1] != '[') return Note(bytes.substr(0, 2));
    std::size_t end = 2;
    while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7e)) ++end;
    if (end == bytes.size()) return 0;
    Sequence(bytes.substr(2, end - 2), bytes[end], bytes.substr(0, end + 1));
    return end + 1;
  }

  void Sequence(std::string_view parameters, char final, std::string_view whole) {
    if (!parameters.empty() && parameters[0] == '?' && (final == 'h' || final == 'l'))
      return;  // the device's modes: the alternate screen, the cursor, autowrap
    std::vector<int> numbers{0};
    for (char c : parameters) {
      if (c == ';') {
        numbers.push_back(0);
      } else if (c >= '0' && c <= '9') {
        numbers.back() = std::min(numbers.back() * 10 + (c - '0'), 100000);
      } else {
        Note(whole);
        return;
      }
    }
    const int first = numbers[0], second = numbers.size() > 1 ? numbers[1] : 0;
    if (final == 'H' && numbers.size() <= 2) {
      Row = std::min(std::max(first, 1), Rows) - 1;
      Column = std::min(std::max(second, 1), Columns) - 1;
    } else if (final == 'C' && numbers.size() == 1) {
      Column = std::min(Column + std::max(first, 1), Columns - 1);
    } else if (final == 'J' && parameters == "2") {
      std::fill(Grid.begin(), Grid.end(), U' ');
    } else if (final == 'K' && parameters.empty()) {
      std::fill(Grid.begin() + Row * Columns + Column, Grid.begin() + (Row + 1) * Columns, U' ');
    } else {
      Note(whole);
    }
  }

  void Control(uint8_t code) {
    if (code == '\r') {
      Column = 0;
    } else if (code == '\n') {
      Down();
    } else if (code == '\b') {
      Column = std::max(Column - 1, 0);
    } else if (code != '\a' && code != 0x18) {  // BEL, and CAN (which ends any sequence)
      Note(std::string_view(reinterpret_cast<const char*>(&code), 1));
    }
  }

  void Put(char32_t c) {
    Grid[static_cast<std::size_t>(Row * Columns + Column)] = c;
    if (Column < Columns - 1) ++Column;
  }

  // The next row, the grid scrolling up at the bottom.
  void Down() {
    if (Row + 1 < Rows) {
      ++Row;
      return;
    }
    std::copy(Grid.begin() + Columns, Grid.end(), Grid.begin());
    std::fill(Grid.end() - Columns, Grid.end(), U' ');
  }

  std::size_t Note(std::string_view bytes) {
    Strange += '[' + Printable(bytes) + ']';
    return bytes.size();
  }

  std::vector<char32_t> Grid;
  int Row = 0, Column = 0;
  std::string Held;  // the start of a sequence or character, for the next Feed
  std::string Strange;
};
