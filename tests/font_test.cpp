#include "picture/font.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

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

bool Printable(int code) {
  return (code >= 32 && code <= 126) || (code >= 160 && code <= 255);
}

// Every code typed text can give (printable ASCII and Latin-1) has a glyph of its own; only the
// two spaces are blank.
TEST(Font, PrintableGlyphsAreDistinctAndOnlySpacesAreBlank) {
  std::map<std::array<uint8_t, 8>, int> seen;
  for (int code = 32; code <= 255; ++code) {
    if (!Printable(code) || code == 160) continue;
    const auto rows = Glyph(code);
    EXPECT_EQ(Blank(rows), code == ' ') << "code " << code;
    const auto [it, fresh] = seen.emplace(rows, code);
    EXPECT_TRUE(fresh) << "code " << code << " looks like code " << it->second;
  }
  EXPECT_TRUE(Blank(Glyph(160))) << "no-break space";
}

TEST(Font, ControlCodesAreBlankOrOneBox) {
  const auto box = Glyph(1);
  EXPECT_FALSE(Blank(box));
  EXPECT_TRUE(Blank(Glyph(0)));
  for (int code : {1, 9, 31, 127, 128, 140, 159}) EXPECT_EQ(Glyph(code), box) << "code " << code;
  for (int code = 32; code <= 255; ++code) {
    if (Printable(code)) {
      EXPECT_NE(Glyph(code), box) << "code " << code;
    }
  }
}

// A letter with a mark is its letter's body (rows 2..7) under the mark (rows 0..1), the same mark
// on every letter; a capital's body is its own, the same under every mark.
TEST(Font, MarkedLettersAreTheirLetterUnderTheirMark) {
  enum Mark { Grave, Acute, Circumflex, Tilde, Diaeresis, Ring };
  struct Letter {
    int First;                // the code of the first of a run of marked letters
    char Small;               // its letter
    std::vector<Mark> Marks;  // one per code of the run
  };
  const std::vector<Mark> all6 = {Grave, Acute, Circumflex, Tilde, Diaeresis, Ring};
  const std::vector<Mark> four = {Grave, Acute, Circumflex, Diaeresis};
  const std::vector<Mark> five = {Grave, Acute, Circumflex, Tilde, Diaeresis};
  const Letter small[] = {{224, 'a', all6},    {232, 'e', four},       {236, 'i', four},
                          {241, 'n', {Tilde}}, {242, 'o', five},       {249, 'u', four},
                          {253, 'y', {Acute}}, {255, 'y', {Diaeresis}}};
  const Letter capital[] = {{192, 'a', all6},    {200, 'e', four}, {204, 'i', four},
                            {209, 'n', {Tilde}}, {210, 'o', five}, {217, 'u', four},
                            {221, 'y', {Acute}}};
  auto mark = [](const std::array<uint8_t, 8>& rows) { return std::array{rows[0], rows[1]}; };
  auto body = [](const std::array<uint8_t, 8>& rows) {
    return std::array{rows[2], rows[3], rows[4], rows[5], rows[6], rows[7]};
  };
  std::map<Mark, std::array<uint8_t, 2>> marks;
  for (const Letter& letter : small) {
    for (std::size_t i = 0; i < letter.Marks.size(); ++i) {
      const int code = letter.First + static_cast<int>(i);
      const auto rows = Glyph(code);
      EXPECT_EQ(body(rows), body(Glyph(letter.Small))) << "code " << code;
      const auto [it, fresh] = marks.emplace(letter.Marks[i], mark(rows));
      if (!fresh) {
        EXPECT_EQ(it->second, mark(rows)) << "code " << code;
      }
    }
  }
  ASSERT_EQ(marks.size(), 6u);
  std::map<std::array<uint8_t, 2>, Mark> distinct;
  for (const auto& [kind, rows] : marks) {
    EXPECT_NE(rows, (std::array<uint8_t, 2>{})) << "mark " << kind;
    EXPECT_TRUE(distinct.emplace(rows, kind).second) << "mark " << kind;
  }
  for (const Letter& letter : capital) {
    const auto first = body(Glyph(letter.First));
    EXPECT_NE(first, body(Glyph(letter.Small))) << "code " << letter.First;
    for (std::size_t i = 0; i < letter.Marks.size(); ++i) {
      const int code = letter.First + static_cast<int>(i);
      EXPECT_EQ(body(Glyph(code)), first) << "code " << code;
      EXPECT_EQ(mark(Glyph(code)), marks[letter.Marks[i]]) << "code " << code;
    }
  }
  // The cedilla: C and c with one more row below.
  for (auto [code, plain] : {std::pair{199, 'C'}, std::pair{231, 'c'}}) {
    auto rows = Glyph(code);
    EXPECT_NE(rows[7], 0) << "code " << code;
    rows[7] = 0;
    EXPECT_EQ(rows, Glyph(plain)) << "code " << code;
  }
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
