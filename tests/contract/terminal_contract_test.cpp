// The device contract on the terminal device, on a pseudo-terminal whose other end the test reads
// as a terminal would show it.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "contract/device_contract.h"
#include "fake_terminal.h"
#include "terminal/terminal.h"

namespace {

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
  FakeTerminal Grid{Columns, Rows};
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(TerminalDevice, DeviceContract, TerminalSubject);
