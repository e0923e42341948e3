// UTF-8 both ways: the encoder for what the screen shows (up to U+FFFF), the strict decoder every
// device uses for what it receives, and which decoded characters are typed text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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

// How many bytes the character that starts with lead has; 0 when lead cannot start one (a
// continuation byte, C0, C1 or F5..FF).
inline int Utf8SequenceLength(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xc2 && lead <= 0xdf) return 2;
  if (lead >= 0xe0 && lead <= 0xef) return 3;
  if (lead >= 0xf0 && lead <= 0xf4) return 4;
  return 0;
}

// Decodes the character at bytes[pos] and moves pos past it. Strict: overlong forms, surrogates,
// code points past U+10FFFF, stray continuation bytes and cut-off characters are refused (false);
// pos then moves past the bytes that were read as part of the bad form (at least one), so the
// next call starts at the first byte that can begin a character afresh.
inline bool DecodeUtf8(std::string_view bytes, std::size_t& pos, char32_t& codePoint) {
  if (pos >= bytes.size()) return false;
  const auto lead = static_cast<uint8_t>(bytes[pos++]);
  const int length = Utf8SequenceLength(lead);
  if (length == 1) {
    codePoint = lead;
    return true;
  }
  if (length == 0) return false;
  // The second byte's range is narrower after E0, ED, F0 and F4: that is what excludes overlong
  // forms, surrogates and code points past U+10FFFF.
  uint8_t low = 0x80, high = 0xbf;
  if (lead == 0xe0) low = 0xa0;
  if (lead == 0xed) high = 0x9f;
  if (lead == 0xf0) low = 0x90;
  if (lead == 0xf4) high = 0x8f;
  char32_t value = lead & (0x7fu >> length);
  for (int i = 1; i < length; ++i) {
    if (pos >= bytes.size()) return false;
    const auto byte = static_cast<uint8_t>(bytes[pos]);
    if (byte < low || byte > high) return false;
    low = 0x80;
    high = 0xbf;
    value = value << 6 | (byte & 0x3fu);
    ++pos;
  }
  codePoint = value;
  return true;
}

// The program's code for a typed character: printable ASCII and Latin-1's printable part
// (U+00A0..U+00FF) are their own codes; anything else is not typed text (false).
inline bool TypedTextCode(char32_t codePoint, uint8_t& code) {
  if ((codePoint >= 0x20 && codePoint < 0x7f) || (codePoint >= 0xa0 && codePoint <= 0xff)) {
    code = static_cast<uint8_t>(codePoint);
    return true;
  }
  return false;
}
