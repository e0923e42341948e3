/*
 * Turns bytes into text that can be shown: printable UTF-8 passes through, a backslash is doubled
 * and any other byte becomes a hex escape, so the original bytes can still be told from the
 * result. It also formats numbers with leading zeros.
 */
#include "process/printable.h"

#include <cstdint>

namespace {

// The length of the well-formed UTF-8 sequence of a printable character at text[at] (none of the
// C0 or C1 controls, DEL, surrogates, overlong forms or code points past U+10FFFF); 0 otherwise.
std::size_t PrintableLength(std::string_view text, std::size_t at) {
  // Offsets count from at, which the caller keeps inside the text; further bytes are read only
  // after the length check.
  const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(text[at + i]); };
  const uint8_t lead = byte(0);
  if (lead >= 0x20 && lead < 0x7f) return 1;
  std::size_t length;
  uint32_t code;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
    code = lead & 0x1fu;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    code = lead & 0x0fu;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xc0) != 0x80) return 0;
    code = code << 6 | (byte(i) & 0x3fu);
  }
  // Indexed by length: E0 80 80 decodes to 0, below 0x800, so it is overlong.
  const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < smallest[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
  if (code < 0xa0) return 0;  // the C1 controls
  return length;
}

}  // namespace

std::string Printable(std::string_view bytes) {
  static constexpr char Hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    if (bytes[at] == '\\') {
      out += "\\\\";
      ++at;
    } else if (const std::size_t length = PrintableLength(bytes, at); length > 0) {
      out.append(bytes.substr(at, length));
      at += length;
    } else {
      // Only one byte is consumed, so decoding resumes at the next: C2 85 becomes \xc2\x85.
      const auto code = static_cast<uint8_t>(bytes[at++]);
      out += "\\x";
      out += Hex[code >> 4];
      out += Hex[code & 15];
    }
  }
  return out;
}

std::string ZeroPadded(unsigned long long value, std::size_t width, unsigned base) {
  std::string digits;
  // Runs at least once, so 0 gives a digit. The base must be 2 to 16; 255 with width 4 in base 16
  // gives 00FF.
  do {
    digits.insert(digits.begin(), "0123456789ABCDEF"[value % base]);
    value /= base;
  } while (value != 0);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}
