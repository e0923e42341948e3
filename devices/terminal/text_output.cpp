#include "terminal/text_output.h"

#include <array>

#include "device/utf8.h"

namespace {

// What the PC showed for the control codes, so that a stray one is visible and harmless.
constexpr std::array<uint16_t, 32> ControlGlyphs = {
    0x0020, 0x263a, 0x263b, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25d8, 0x25cb, 0x25d9,
    0x2642, 0x2640, 0x266a, 0x266b, 0x263c, 0x25ba, 0x25c4, 0x2195, 0x203c, 0x00b6, 0x00a7,
    0x25ac, 0x21a8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221f, 0x2194, 0x25b2, 0x25bc};

}  // namespace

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
