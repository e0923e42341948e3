// Unicode characters (up to U+FFFF, all the screen ever shows) as UTF-8.
#pragma once

#include <cstdint>
#include <string>

inline void AppendUtf8(uint32_t codePoint, std::string& out) {
  auto put = [&out](uint32_t byte) { out += static_cast<char>(byte); };
  if (codePoint < 0x80) {
    put(codePoint);
  } else if (codePoint < 0x800) {
    put(0xc0 | codePoint >> 6);
    put(0x80 | (codePoint & 0x3f));
  } else {
    put(0xe0 | codePoint >> 12);
    put(0x80 | (codePoint >> 6 & 0x3f));
    put(0x80 | (codePoint & 0x3f));
  }
}
