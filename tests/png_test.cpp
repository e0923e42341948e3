/*
 * Holds the encoder's output against zlib instead of stored files. ReadChunks takes an encoded
 * image apart and recomputes each chunk's CRC with zlib, and the image test then compares the
 * pieces with the indices and palette that went in. The last test writes to a folder under the
 * system's temporary directory, compares the stored bytes with a second EncodePng call, and
 * removes the folder again.
 */
#include "picture/png.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "picture/crc32.h"
#include "runtime/driver_file.h"

namespace {

// PNG integers are stored most significant byte first. at() throws on a short buffer, so truncated
// data fails the test instead of being read past its end.
uint32_t Big32(const std::vector<uint8_t>& bytes, std::size_t at) {
  return static_cast<uint32_t>(bytes.at(at)) << 24 | static_cast<uint32_t>(bytes.at(at + 1)) << 16 |
         static_cast<uint32_t>(bytes.at(at + 2)) << 8 | static_cast<uint32_t>(bytes.at(at + 3));
}

// Data holds the payload alone, without the length, type and CRC fields around it.
struct Chunk {
  std::string Type;
  std::vector<uint8_t> Data;
};

// Splits a PNG into its chunks, checking the signature and every CRC on the way.
std::vector<Chunk> ReadChunks(const std::vector<uint8_t>& png) {
  const std::vector<uint8_t> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  EXPECT_TRUE(png.size() >= 8 && std::equal(signature.begin(), signature.end(), png.begin()));
  std::vector<Chunk> chunks;
  // Starts behind the 8-byte signature. The 12 is the size of a chunk with no data: 4 bytes each
  // of length, type and CRC.
  std::size_t at = 8;
  while (at + 12 <= png.size()) {
    const uint32_t length = Big32(png, at);
    EXPECT_LE(at + 12 + length, png.size());
    // EXPECT_LE records a failure but does not stop, so this keeps the pointers below inside the
    // buffer.
    if (at + 12 + length > png.size()) break;
    const uint8_t* typed = png.data() + at + 4;
    // The CRC covers type and data but not the length field, hence 4 + length bytes from the type
    // on.
    const uLong crc = crc32(crc32(0, nullptr, 0), typed, 4 + length);
    Chunk chunk{std::string(typed, typed + 4), std::vector<uint8_t>(typed + 4, typed + 4 + length)};
    EXPECT_EQ(Big32(png, at + 8 + length), crc) << "chunk " << chunk.Type;
    chunks.push_back(std::move(chunk));
    at += 12 + length;
  }
  EXPECT_EQ(at, png.size()) << "bytes after the last chunk";
  return chunks;
}

// zlib's crc32 from 0 is the reference: the check value, nothing, and every byte at every
// position of a few lengths.
TEST(Crc32, AsZlibComputesIt) {
  const std::string check = "123456789";
  EXPECT_EQ(Crc32(std::span(reinterpret_cast<const uint8_t*>(check.data()), check.size())),
            0xcbf43926u);
  EXPECT_EQ(Crc32({}), 0u);
  for (const std::size_t length : {1u, 2u, 3u, 255u, 256u, 4099u}) {
    std::vector<uint8_t> bytes(length);
    // 151 is odd, so 256 consecutive positions hold each byte value once.
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(i * 151 + length);
    EXPECT_EQ(Crc32(bytes), crc32(crc32(0, nullptr, 0), bytes.data(), static_cast<uInt>(length)))
        << length;
  }
}

TEST(Png, AnImageDecodesToItsIndicesAndPalette) {
  const int width = 13, height = 7;  // odd sizes catch row-length mistakes
  std::vector<uint8_t> indices(width * height);
  // 7 and 16 share no factor, so all 16 indices occur. Row 1 starts at i = 13 with 91 % 16 = 11,
  // so a row out of place does not match.
  for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>((i * 7) % 16);
  const auto palette = VgaDriverInfo().Palette;

  const std::vector<Chunk> chunks = ReadChunks(EncodePng(width, height, indices.data(), palette));
  ASSERT_EQ(chunks.size(), 4u);
  EXPECT_EQ(chunks[0].Type, "IHDR");
  EXPECT_EQ(chunks[1].Type, "PLTE");
  EXPECT_EQ(chunks[2].Type, "IDAT");
  EXPECT_EQ(chunks[3].Type, "IEND");
  EXPECT_TRUE(chunks[3].Data.empty());

  const std::vector<uint8_t> header = chunks[0].Data;
  ASSERT_EQ(header.size(), 13u);
  EXPECT_EQ(Big32(header, 0), 13u);
  EXPECT_EQ(Big32(header, 4), 7u);
  EXPECT_EQ(std::vector<uint8_t>(header.begin() + 8, header.end()),
            (std::vector<uint8_t>{8, 3, 0, 0, 0}));

  ASSERT_EQ(chunks[1].Data.size(), 48u);
  for (std::size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(chunks[1].Data[3 * i], palette[i].R);
    EXPECT_EQ(chunks[1].Data[3 * i + 1], palette[i].G);
    EXPECT_EQ(chunks[1].Data[3 * i + 2], palette[i].B);
  }

  // A row is one filter byte and 13 indices, 7 * 14 = 98 bytes in all. One byte too many makes
  // rawSize 99, and more than that makes uncompress fail.
  std::vector<uint8_t> raw(height * (width + 1) + 1);  // one spare byte shows over-long data
  uLongf rawSize = raw.size();
  ASSERT_EQ(uncompress(raw.data(), &rawSize, chunks[2].Data.data(), chunks[2].Data.size()), Z_OK);
  ASSERT_EQ(rawSize, static_cast<uLongf>(height * (width + 1)));
  for (int row = 0; row < height; ++row) {
    const uint8_t* line = raw.data() + row * (width + 1);
    EXPECT_EQ(line[0], 0) << "filter of row " << row;
    EXPECT_TRUE(std::equal(line + 1, line + 1 + width, indices.begin() + row * width))
        << "row " << row;
  }
}

TEST(Png, WritePngStoresTheEncodedFileAndReportsFailure) {
  // The process id keeps test runs at the same time out of each other's folder.
  const auto dir =
      std::filesystem::temp_directory_path() / ("png_test_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::vector<uint8_t> indices(640 * 480, 15);
  const auto palette = VgaDriverInfo().Palette;
  const std::string path = (dir / "shot.png").string();

  ASSERT_TRUE(WritePng(path, 640, 480, indices.data(), palette));
  std::ifstream file(path, std::ios::binary);
  const std::vector<uint8_t> stored{std::istreambuf_iterator<char>(file), {}};
  EXPECT_EQ(stored, EncodePng(640, 480, indices.data(), palette));

  // A missing parent folder is a failure; WritePng is not expected to create it.
  EXPECT_FALSE(
      WritePng((dir / "missing" / "shot.png").string(), 640, 480, indices.data(), palette));
  EXPECT_FALSE(WritePng(path + "2", 0, 480, indices.data(), palette));
  EXPECT_FALSE(std::filesystem::exists(path + "2"));
  std::filesystem::remove_all(dir);
}

}  // namespace
