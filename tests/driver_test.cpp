/*
 * Builds driver files in memory, parses them back and checks that damaged or meaningless ones are
 * refused. BuildDriverFile and ParseDriverFile are tested against each other, with ExpectSameInfo
 * comparing what went in with what came out. The rejection tests alter a copy of a good file;
 * where the checksum must not be the cause, Reseal has to run after the last change. One test also
 * compares the EGAVGA.BGI in the build directory byte for byte with a fresh build.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/driver_file.h"
#include "runtime/graph.h"

#ifndef MATRIX_PLANE_BUILD_DIR
// Must stay a string literal: it is joined to "/EGAVGA.BGI" by literal concatenation.
#define MATRIX_PLANE_BUILD_DIR "."
#endif

namespace {

void ExpectSameInfo(const DriverInfo& got, const DriverInfo& want) {
  EXPECT_EQ(got.Family, want.Family);
  // Stops here on a mismatch, since the loop would index past the end of a shorter got.Modes.
  ASSERT_EQ(got.Modes.size(), want.Modes.size());
  for (std::size_t i = 0; i < want.Modes.size(); ++i) {
    EXPECT_EQ(got.Modes[i].Width, want.Modes[i].Width) << "mode " << i;
    EXPECT_EQ(got.Modes[i].Height, want.Modes[i].Height) << "mode " << i;
    EXPECT_EQ(got.Modes[i].Colours, want.Modes[i].Colours) << "mode " << i;
  }
  for (std::size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(got.Palette[i].R, want.Palette[i].R) << "colour " << i;
    EXPECT_EQ(got.Palette[i].G, want.Palette[i].G) << "colour " << i;
    EXPECT_EQ(got.Palette[i].B, want.Palette[i].B) << "colour " << i;
  }
}

// Rewrites the trailing checksum, so that a test reaches the checks behind it.
void Reseal(std::vector<uint8_t>& bytes) {
  // The checksum does not cover its own four bytes; a vector shorter than that would wrap the
  // subtraction.
  const std::size_t body = bytes.size() - 4;
  const uLong crc = crc32(crc32(0, nullptr, 0), bytes.data(), static_cast<uInt>(body));
  // Lowest byte first: 0x11223344 is stored as 44 33 22 11.
  for (std::size_t i = 0; i < 4; ++i) bytes[body + i] = static_cast<uint8_t>(crc >> (8 * i));
}

TEST(DriverFile, VgaInfoSurvivesBuildAndParse) {
  const DriverInfo vga = VgaDriverInfo();
  const DriverParse parsed = ParseDriverFile(BuildDriverFile(vga));
  ASSERT_EQ(parsed.Code, GrOk);
  ExpectSameInfo(parsed.Info, vga);
  // The mode detection picks, and the usual default colours at both ends of the palette.
  EXPECT_EQ(vga.Modes.at(2).Width, 640);
  EXPECT_EQ(vga.Modes.at(2).Height, 480);
  EXPECT_EQ(vga.Modes.at(2).Colours, 16);
  EXPECT_EQ(vga.Palette[1].B, 170);
  EXPECT_EQ(vga.Palette[6].G, 85);  // brown, not dark yellow
  EXPECT_EQ(vga.Palette[15].R, 255);
}

TEST(DriverFile, TheBuildWritesTheVgaFile) {
  std::ifstream file(MATRIX_PLANE_BUILD_DIR "/EGAVGA.BGI", std::ios::binary);
  ASSERT_TRUE(file) << "the build should have written EGAVGA.BGI";
  // Stream buffer iterators keep whitespace bytes, which formatted reading would skip.
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
  EXPECT_EQ(bytes, BuildDriverFile(VgaDriverInfo()));
}

TEST(DriverFile, EveryTruncationAndEveryFlippedByteIsRejected) {
  const std::vector<uint8_t> good = BuildDriverFile(VgaDriverInfo());
  for (std::size_t size = 0; size < good.size(); ++size) {
    const std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_EQ(ParseDriverFile(cut).Code, GrInvalidDriver) << "cut to " << size;
  }
  for (std::size_t at = 0; at < good.size(); ++at) {
    std::vector<uint8_t> bad = good;
    // XOR with a nonzero mask changes the byte whatever its value, the checksum's own bytes
    // included.
    bad[at] ^= 0x10;
    EXPECT_EQ(ParseDriverFile(bad).Code, GrInvalidDriver) << "flipped byte " << at;
  }
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  EXPECT_EQ(ParseDriverFile(longer).Code, GrInvalidDriver);
}

TEST(DriverFile, WellSealedButMeaninglessContentIsRejected) {
  struct Case {
    const char* What;
    std::size_t At;  // a 2-byte field when Wide
    uint16_t Value;
    bool Wide;
  };
  const Case cases[] = {
      {"version 2", 8, 2, true},   {"family 0", 10, 0, false},
      {"family 5", 10, 5, false},  {"no modes", 11, 0, false},
      {"width 0", 12, 0, true},    {"height above the limit", 14, MaxDriverExtent + 1, true},
      {"one colour", 16, 1, true}, {"17 colours", 16, 17, true},
  };
  const std::vector<uint8_t> good = BuildDriverFile(VgaDriverInfo());
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = good;
    bad[c.At] = static_cast<uint8_t>(c.Value & 0xff);
    // The high byte goes second: 17 colours writes 17 at offset 16 and 0 at 17.
    if (c.Wide) bad[c.At + 1] = static_cast<uint8_t>(c.Value >> 8);
    // A stale checksum would give the same error code, and the case would pass without its field
    // being examined.
    Reseal(bad);
    EXPECT_EQ(ParseDriverFile(bad).Code, GrInvalidDriver) << c.What;
  }
}

TEST(DriverFile, OtherFamiliesAndModeCountsParse) {
  DriverInfo cga;
  cga.Family = DriverFamily::Cga;
  for (uint16_t i = 0; i < MaxDriverModes; ++i) cga.Modes.push_back({320, 200, 4});
  // Three different values, so that swapped channels would show.
  cga.Palette[3] = {1, 2, 3};
  const DriverParse parsed = ParseDriverFile(BuildDriverFile(cga));
  ASSERT_EQ(parsed.Code, GrOk);
  ExpectSameInfo(parsed.Info, cga);
}

TEST(DriverFile, NothingOverTheSizeLimitIsAccepted) {
  // The largest well-formed file is far below the limit; anything over it fails before parsing.
  DriverInfo big = VgaDriverInfo();
  big.Modes.assign(MaxDriverModes, {640, 480, 16});
  EXPECT_LE(BuildDriverFile(big).size(), MaxDriverFileBytes);
  std::vector<uint8_t> huge = BuildDriverFile(VgaDriverInfo());
  // One byte over the limit, padded with zeros; Reseal then overwrites the last four.
  huge.resize(MaxDriverFileBytes + 1);
  Reseal(huge);
  EXPECT_EQ(ParseDriverFile(huge).Code, GrInvalidDriver);
}

}  // namespace
