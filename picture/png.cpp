/*
 * Packs colour indices into a complete PNG in memory and, through WritePng, hands it to the file
 * writer. EncodePng deflates the rows before it assembles any output, so a failure gives an empty
 * vector and not a partial file. Each piece then goes out through PutChunk, which uses Put32 for
 * the byte order.
 */
#include "picture/png.h"

#include <zlib.h>

#include <span>
#include <string_view>

#include "picture/crc32.h"
#include "process/files.h"

namespace {

// Most significant byte first, as PNG requires: 640 (0x280) goes out as 00 00 02 80.
void Put32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// A chunk: length, type, data, and the CRC over type and data.
void PutChunk(std::vector<uint8_t>& out, std::string_view type, const std::vector<uint8_t>& data) {
  Put32(out, static_cast<uint32_t>(data.size()));
  // Taken after the length is written, because the CRC starts at the type and leaves the length
  // out.
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  Put32(out, Crc32(std::span(out).subspan(typeAt)));
}

}  // namespace

std::vector<uint8_t> EncodePng(int width, int height, const uint8_t* indices,
                               const std::array<Rgb, 16>& palette) {
  // The limit keeps the raw image well inside what one compress2 call takes.
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384 || !indices) return {};
  const auto columns = static_cast<std::size_t>(width);
  const auto rows = static_cast<std::size_t>(height);

  // Every row starts with filter type 0 (none); the indices are the bytes themselves.
  std::vector<uint8_t> raw;
  // One extra byte per row: 640x400 takes 400 * 641 = 256400 bytes.
  raw.reserve(rows * (columns + 1));
  for (std::size_t row = 0; row < rows; ++row) {
    raw.push_back(0);
    const uint8_t* line = indices + row * columns;
    for (std::size_t column = 0; column < columns; ++column)
      raw.push_back(static_cast<uint8_t>(line[column] & 0x0f));
  }
  // Room for the worst case, as data that does not shrink would make compress2 fail in a smaller
  // buffer. The call then sets packedSize to the length really used.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()),
                Z_BEST_SPEED) != Z_OK)
    return {};
  packed.resize(packedSize);

  std::vector<uint8_t> header;
  Put32(header, static_cast<uint32_t>(width));
  Put32(header, static_cast<uint32_t>(height));
  header.insert(header.end(),
                {8, 3, 0, 0, 0});  // 8 bits, palette, deflate, no filter, no interlace

  std::vector<uint8_t> colours;
  for (const Rgb& entry : palette) colours.insert(colours.end(), {entry.R, entry.G, entry.B});

  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // The format fixes this order: IHDR first, the palette before the pixels that use it, IEND last.
  PutChunk(out, "IHDR", header);
  PutChunk(out, "PLTE", colours);
  PutChunk(out, "IDAT", packed);
  PutChunk(out, "IEND", {});
  return out;
}

bool WritePng(const std::string& path, int width, int height, const uint8_t* indices,
              const std::array<Rgb, 16>& palette) {
  const std::vector<uint8_t> bytes = EncodePng(width, height, indices, palette);
  // Nothing is written in this case, so a file already at path stays as it was.
  if (bytes.empty()) return false;
  const std::string_view whole(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return WriteWholeFile(path, whole, true).Outcome == FileWrite::Written;
}
