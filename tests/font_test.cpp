#include "platform/font.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>

namespace {

std::array<uint8_t, 8> Glyph(int code) {
  std::array<uint8_t, 8> rows{};
  std::memcpy(rows.data(), GlyphRows(static_cast<uint8_t>(code)), rows.size());
  return rows;
}

bool Blank(const std::array<uint8_t, 8>& rows) {
  for (uint8_t row : rows)
    if (row != 0) return false;
  return true;
}

TEST(Font, PrintableGlyphsAreDistinctAndOnlySpaceIsBlank) {
  std::map<std::array<uint8_t, 8>, int> seen;
  for (int code = 32; code <= 126; ++code) {
    const auto rows = Glyph(code);
    EXPECT_EQ(Blank(rows), code == ' ') << "code " << code;
    const auto [it, fresh] = seen.emplace(rows, code);
    EXPECT_TRUE(fresh) << "code " << code << " looks like code " << it->second;
  }
}

TEST(Font, CodesOutsideTheDrawnRangeAreBlankOrOneBox) {
  const auto box = Glyph(1);
  EXPECT_FALSE(Blank(box));
  EXPECT_TRUE(Blank(Glyph(0)));
  EXPECT_TRUE(Blank(Glyph(255)));
  for (int code : {1, 9, 31, 127, 128, 200, 254}) EXPECT_EQ(Glyph(code), box) << "code " << code;
  for (int code = 32; code <= 126; ++code) EXPECT_NE(Glyph(code), box) << "code " << code;
}

TEST(Font, GlyphsKeepTheirOrientation) {
  // 'L': the stem on the left and the foot at the bottom; 'T': the bar on top.
  const auto l = Glyph('L');
  EXPECT_EQ(l[0], 0b01000000);
  EXPECT_EQ(l[6], 0b01111100);
  const auto t = Glyph('T');
  EXPECT_EQ(t[0], 0b01111100);
  EXPECT_EQ(t[6], 0b00010000);
}

}  // namespace
