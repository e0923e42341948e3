// The device contract on the terminal device, on a pseudo-terminal whose other end the test reads
// as a terminal would show it.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "contract/device_contract.h"
#include "device/utf8.h"
#include "terminal/terminal.h"

namespace {

// Reads what was sent to a terminal into a grid of characters, as a terminal would show it; only
// the few sequences the device sends are understood.
class TerminalGrid {
 public:
  TerminalGrid(int columns, int rows)
      : Columns(columns), Rows(rows), Cells(static_cast<std::size_t>(columns * rows), U' ') {}
  void Feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        std::size_t end = i + 2;
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7e)) ++end;
        if (end == bytes.size()) return;
        Sequence(bytes.substr(i + 2, end - i - 2), bytes[end]);
        i = end + 1;
        continue;
      }
      if (bytes[i] == '\x1b' || bytes[i] == '\x18') {
        i += bytes[i] == '\x1b' ? 2u : 1u;  // ESC D and the like, CAN
        continue;
      }
      if (bytes[i] == '\r') {
        Column = 0;
        ++i;
        continue;
      }
      char32_t c = 0;
      if (DecodeUtf8(bytes, i, c) && Row < Rows && Column < Columns)
        Cells[static_cast<std::size_t>(Row * Columns + Column++)] = c;
    }
  }
  char32_t At(int column, int row) const {
    return Cells[static_cast<std::size_t>(row * Columns + column)];
  }
  std::string RowText(int row) const {
    std::string text;
    for (int c = 0; c < Columns; ++c) AppendUtf8(At(c, row), text);
    return text;
  }
  const int Columns, Rows;

 private:
  void Sequence(std::string_view parameters, char final) {
    if (!parameters.empty() && parameters[0] == '?') return;  // modes
    int first = 0, second = 0, *at = &first;
    for (char c : parameters) {
      if (c == ';')
        at = &second;
      else if (c >= '0' && c <= '9')
        *at = *at * 10 + (c - '0');
    }
    if (final == 'H') {
      Row = std::max(first, 1) - 1;
      Column = std::max(second, 1) - 1;
    } else if (final == 'C') {
      Column += std::max(first, 1);
    } else if (final == 'J' && first == 2) {
      std::fill(Cells.begin(), Cells.end(), U' ');
    }
  }
  std::vector<char32_t> Cells;
  int Row = 0, Column = 0;
};

class TerminalSubject final : public ContractSubject {
 public:
  static constexpr int Columns = 80, Rows = 24;
  TerminalSubject() {
    // A terminal that can show the braille frame.
    setenv("TERM", "xterm", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    winsize size{};
    size.ws_col = Columns;
    size.ws_row = Rows;
    int tty = -1;
    if (openpty(&Master, &tty, nullptr, nullptr, &size) != 0) return;
    fcntl(Master, F_SETFL, fcntl(Master, F_GETFL) | O_NONBLOCK);
    Owned = OpenTerminalDevice(tty);
  }
  ~TerminalSubject() {
    Owned.reset();
    if (Master >= 0) close(Master);
  }
  void TypeX() { Send("x"); }
  void SendBreak() { Send("\x03"); }  // Ctrl-C stands for Ctrl-Break in a terminal
  std::optional<std::string> Shows(const Screen& screen) {
    Grid.Feed(Drain());
    if (!screen.Graphics) {
      // The text passes straight through: the first row as written.
      const std::string row = Grid.RowText(0);
      const std::string want(reinterpret_cast<const char*>(screen.Cells.data()), Columns);
      return row == want ? "" : "row 0 is \"" + row + "\"";
    }
    // The braille frame: a full-width horizontal line of the frame lights one row of cells
    // across the picture, a full-height vertical line one column down it.
    int fullRows = 0, fullColumns = 0;
    auto lit = [&](int c, int r) { return Grid.At(c, r) > 0x2800 && Grid.At(c, r) <= 0x28ff; };
    int left = Columns, right = -1;
    for (int r = 0; r < Rows; ++r)
      for (int c = 0; c < Columns; ++c)
        if (lit(c, r)) left = std::min(left, c), right = std::max(right, c);
    for (int r = 0; r < Rows; ++r) {
      bool full = right >= left;
      for (int c = left; c <= right && full; ++c) full = lit(c, r);
      fullRows += full;
    }
    for (int c = 0; c < Columns; ++c) {
      int count = 0;
      for (int r = 0; r < Rows; ++r) count += lit(c, r);
      fullColumns += count >= Rows - 1;  // the picture is 4:3 in a 80x24 terminal: all rows
    }
    if (fullRows != 1 || fullColumns != 1)
      return "rows lit across: " + std::to_string(fullRows) +
             ", columns lit down: " + std::to_string(fullColumns);
    return "";
  }

 private:
  void Send(std::string_view bytes) {
    [[maybe_unused]] ssize_t n = write(Master, bytes.data(), bytes.size());
  }
  // What the device wrote so far; stops when the terminal has been quiet for a moment.
  std::string Drain() {
    std::string out;
    char buffer[4096];
    for (int quiet = 0; quiet < 2;) {
      pollfd fd{Master, POLLIN, 0};
      if (poll(&fd, 1, 100) <= 0) {
        ++quiet;
        continue;
      }
      const ssize_t n = read(Master, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }
  int Master = -1;
  TerminalGrid Grid{Columns, Rows};
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(TerminalDevice, DeviceContract, TerminalSubject);
