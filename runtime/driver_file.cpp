/*
 * Converts between a driver file's bytes and a DriverInfo. The layout is a 12-byte header (magic,
 * version, family, mode count), 6 bytes for each mode, a 48-byte palette and a CRC-32 of all
 * before it, with numbers stored low byte first. The parser accepts nothing that departs from
 * this, while the builder leaves valid modes and family to its caller.
 */
#include "runtime/driver_file.h"

#include <algorithm>
#include <cstring>

#include "picture/crc32.h"
#include "runtime/graph.h"

namespace {

constexpr uint8_t Magic[8] = {'M', 'P', 'L', 'N', 'D', 'R', 'V', 0x1a};
constexpr std::size_t HeaderBytes = 12;
constexpr std::size_t ModeBytes = 6;
constexpr std::size_t PaletteBytes = 16 * 3;
constexpr std::size_t CrcBytes = 4;

// Does not check bounds: the parser compares sizes before it reads.
uint16_t Read16(std::span<const uint8_t> bytes, std::size_t at) {
  return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

uint32_t Read32(std::span<const uint8_t> bytes, std::size_t at) {
  return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
         static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

void Put16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value & 0xff));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

bool ModeFits(const DriverMode& mode) {
  return mode.Width >= 1 && mode.Width <= MaxDriverExtent && mode.Height >= 1 &&
         mode.Height <= MaxDriverExtent && mode.Colours >= 2 && mode.Colours <= 16;
}

}  // namespace

DriverParse ParseDriverFile(std::span<const uint8_t> bytes) {
  // Every refusal returns this empty result, so a caller never sees a half-filled one.
  DriverParse bad{GrInvalidDriver, {}};
  if (bytes.size() > MaxDriverFileBytes || bytes.size() < HeaderBytes) return bad;
  if (std::memcmp(bytes.data(), Magic, sizeof Magic) != 0) return bad;
  if (Read16(bytes, 8) != DriverFormatVersion) return bad;
  const uint8_t family = bytes[10];
  if (family < 1 || family > 4) return bad;
  const std::size_t modeCount = bytes[11];
  if (modeCount < 1 || modeCount > MaxDriverModes) return bad;
  const std::size_t paletteAt = HeaderBytes + ModeBytes * modeCount;
  const std::size_t crcAt = paletteAt + PaletteBytes;
  // The size must match exactly, which also covers all later reads: three modes need 12 + 18 + 48
  // + 4 = 82 bytes.
  if (bytes.size() != crcAt + CrcBytes) return bad;
  if (Read32(bytes, crcAt) != Crc32(bytes.first(crcAt))) return bad;

  DriverParse result{GrOk, {}};
  result.Info.Family = static_cast<DriverFamily>(family);
  for (std::size_t i = 0; i < modeCount; ++i) {
    const std::size_t at = HeaderBytes + ModeBytes * i;
    const DriverMode mode{Read16(bytes, at), Read16(bytes, at + 2), Read16(bytes, at + 4)};
    // A correct checksum does not prove usable values, so each mode's ranges are checked as well.
    if (!ModeFits(mode)) return bad;
    result.Info.Modes.push_back(mode);
  }
  for (std::size_t i = 0; i < 16; ++i) {
    const std::size_t at = paletteAt + 3 * i;
    result.Info.Palette[i] = Rgb{bytes[at], bytes[at + 1], bytes[at + 2]};
  }
  return result;
}

std::vector<uint8_t> BuildDriverFile(const DriverInfo& info) {
  std::vector<uint8_t> out(std::begin(Magic), std::end(Magic));
  Put16(out, DriverFormatVersion);
  out.push_back(static_cast<uint8_t>(info.Family));
  // Modes past the limit are dropped, since the parser refuses a larger count.
  const std::size_t modeCount = std::min(info.Modes.size(), MaxDriverModes);
  out.push_back(static_cast<uint8_t>(modeCount));
  for (std::size_t i = 0; i < modeCount; ++i) {
    Put16(out, info.Modes[i].Width);
    Put16(out, info.Modes[i].Height);
    Put16(out, info.Modes[i].Colours);
  }
  for (const Rgb& entry : info.Palette) {
    out.push_back(entry.R);
    out.push_back(entry.G);
    out.push_back(entry.B);
  }
  // Taken before its own bytes are appended, so it covers the same range the parser checks.
  const uint32_t crc = Crc32(out);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(crc >> shift));
  return out;
}

DriverInfo VgaDriverInfo() {
  DriverInfo info;
  info.Family = DriverFamily::EgaVga;
  info.Modes = {{640, 200, 16}, {640, 350, 16}, {640, 480, 16}};
  info.Palette = StandardPalette;
  return info;
}
