#include "device/screen_text.h"

#include <cstddef>
#include <cstdint>

#include "device/utf8.h"

std::string TextRowUtf8(const Screen& screen, int row, char control) {
  const uint8_t* cells = screen.Cells.data() + static_cast<std::size_t>(row) * TextColumns;
  auto shown = [control](uint8_t code) {
    return code < 32 || code == 127 ? static_cast<uint8_t>(control) : code;
  };
  // Up to the last cell that is not a blank: most rows are short, or empty.
  std::size_t end = TextColumns;
  while (end > 0 && shown(cells[end - 1]) == ' ') --end;
  std::string line;
  line.reserve(end);
  for (std::size_t column = 0; column < end; ++column) AppendUtf8(shown(cells[column]), line);
  return line;
}
