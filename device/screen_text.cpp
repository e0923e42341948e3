#include "device/screen_text.h"

#include <cstddef>
#include <cstdint>

#include "device/utf8.h"

std::string TextRowUtf8(const Screen& screen, int row, char control) {
  std::string line;
  const std::size_t first = static_cast<std::size_t>(row) * TextColumns;
  for (std::size_t column = 0; column < TextColumns; ++column) {
    const uint8_t code = screen.Cells[first + column];
    AppendUtf8(code < 32 || code == 127 ? static_cast<uint8_t>(control) : code, line);
  }
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}
