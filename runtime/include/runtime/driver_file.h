// The graphics driver file: a small data file per adapter family that the graphics services load
// at their first successful start. It holds data only (no code): which family it serves, the
// modes that family offers and the palette a mode starts with.
//
// Layout, all numbers little-endian:
//   offset  size  field
//        0     8  magic "MPLNDRV\x1a" (the ^Z stops a stray `type` of the file)
//        8     2  format version, DriverFormatVersion
//       10     1  adapter family (DriverFamily)
//       11     1  number of modes N, 1..MaxDriverModes
//       12  6*N   mode table: width, height, colours (each 2 bytes); the mode number is the index
//   12+6N    48   palette: 16 entries of red, green, blue (one byte each, 0..255)
//   60+6N     4   CRC-32 (zlib's) of every byte before it
// Nothing may follow. A width or height is 1..MaxDriverExtent, colours 2..16.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "device/palette.h"
#include "device/screen.h"

enum class DriverFamily : uint8_t { Cga = 1, EgaVga = 2, Herc = 3, Pc3270 = 4 };

struct DriverMode {
  uint16_t Width = 0, Height = 0, Colours = 0;
};

struct DriverInfo {
  DriverFamily Family = DriverFamily::EgaVga;
  std::vector<DriverMode> Modes;
  std::array<Rgb, 16> Palette{};
};

constexpr uint16_t DriverFormatVersion = 1;
constexpr std::size_t MaxDriverModes = 16;
constexpr uint16_t MaxDriverExtent = 4096;
// The loader refuses anything larger, whatever it contains.
constexpr std::size_t MaxDriverFileBytes = 15360;

struct DriverParse {
  int16_t Code;  // GrOk, or GrInvalidDriver for anything that is not a well-formed driver file
  DriverInfo Info;
};

DriverParse ParseDriverFile(std::span<const uint8_t> bytes);
// The file for info; info must satisfy the limits above.
std::vector<uint8_t> BuildDriverFile(const DriverInfo& info);

// What the build writes as EGAVGA.BGI: 640x200, 640x350 and 640x480 at 16 colours, with the
// standard palette.
DriverInfo VgaDriverInfo();
