/*
 * Checks DecodeUtf8 and TypedTextCode against tables of cases, and DecodeUtf8 once more against
 * the bytes AppendUtf8 writes. DecodeAll runs the decoder from position 0 to the end of a byte
 * string and writes each result as text, so one expected string states both the characters found
 * and the number of refusals. The round trip makes a single call per character instead and also
 * requires that it consumed the whole encoding.
 */
#include "device/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

// The code points decoded, "?" for each refusal: "U+E9 ? U+78".
std::string DecodeAll(std::string_view bytes) {
  std::string text;
  char32_t c = 0;
  for (std::size_t pos = 0; pos < bytes.size();) {
    const std::size_t before = pos;
    const bool ok = DecodeUtf8(bytes, pos, c);
    // A refusal has to move pos on as well: pos alone ends this loop.
    EXPECT_GT(pos, before);
    if (!text.empty()) text += ' ';
    if (ok) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "U+%X", static_cast<unsigned>(c));
      text += hex;
    } else {
      text += '?';
    }
  }
  return text;
}

TEST(Utf8Decoder, WellFormedAndMalformedForms) {
  struct Case {
    std::string_view Bytes, Expected;
  };
  // The count of "?" shows how much a refusal consumes. The cut-off e2 82 before x is refused as
  // one unit, while the overlong e0 9f bf is refused three times, byte by byte.
  const Case cases[] = {
      {"x", "U+78"},
      {"\x7f", "U+7F"},
      {"\xc2\x80", "U+80"},
      {"\xc3\xa9", "U+E9"},
      {"\xdf\xbf", "U+7FF"},
      {"\xe0\xa0\x80", "U+800"},
      {"\xe2\x82\xac", "U+20AC"},
      {"\xed\x9f\xbf", "U+D7FF"},
      {"\xee\x80\x80", "U+E000"},
      {"\xef\xbf\xbf", "U+FFFF"},
      {"\xf0\x90\x80\x80", "U+10000"},
      {"\xf4\x8f\xbf\xbf", "U+10FFFF"},
      // Overlong forms.
      {"\xc0\x80", "? ?"},
      {"\xc1\xa9", "? ?"},
      {"\xe0\x83\xa9", "? ? ?"},
      {"\xe0\x9f\xbf", "? ? ?"},
      {"\xf0\x8f\xbf\xbf", "? ? ? ?"},
      // Surrogates.
      {"\xed\xa0\x80", "? ? ?"},
      {"\xed\xbf\xbf", "? ? ?"},
      // Past U+10FFFF.
      {"\xf4\x90\x80\x80", "? ? ? ?"},
      {"\xf5\x80\x80\x80", "? ? ? ?"},
      {"\xff", "?"},
      // Stray continuation bytes, cut-off characters: the next character still decodes.
      {"\x80x", "? U+78"},
      {"\xbf\xbf", "? ?"},
      {"\xc3x", "? U+78"},
      {"\xe2\x82x", "? U+78"},
      {"\xf0\x9f\x98x", "? U+78"},
      {"\xe2\x82", "?"},
      {"\xc3\xc3\xa9", "? U+E9"},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeAll(c.Bytes), c.Expected) << c.Expected;
}

TEST(Utf8Decoder, RoundTripsWhatTheEncoderWrites) {
  for (char32_t c = 0; c <= 0xffff; ++c) {
    // Surrogates have no UTF-8 form that the decoder accepts, so they cannot come back.
    if (c >= 0xd800 && c <= 0xdfff) continue;
    std::string bytes;
    AppendUtf8(c, bytes);
    std::size_t pos = 0;
    char32_t back = 0;
    ASSERT_TRUE(DecodeUtf8(bytes, pos, back)) << static_cast<unsigned>(c);
    ASSERT_EQ(back, c);
    ASSERT_EQ(pos, bytes.size());
  }
}

TEST(Utf8Decoder, TypedTextIsPrintableAsciiAndLatin1) {
  struct Case {
    char32_t In;
    int Code;  // -1: not typed text
  };
  const Case cases[] = {{U' ', 32},    {U'~', 126},    {U'\x7f', -1},  {U'\x1f', -1},
                        {U'\x85', -1}, {U'\x9f', -1},  {U'\xa0', 160}, {U'é', 233},
                        {U'ÿ', 255},   {U'\x100', -1}, {U'€', -1},     {U'\x1F600', -1}};
  for (const Case& c : cases) {
    uint8_t code = 0;
    const bool typed = TypedTextCode(c.In, code);
    // The conditional has type int, so -1 cannot equal a code from 0 to 255.
    EXPECT_EQ(typed ? code : -1, c.Code) << static_cast<unsigned>(c.In);
  }
}

}  // namespace
