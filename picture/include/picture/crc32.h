// The CRC-32 of PNG chunks and of the driver file (zlib's crc32 from 0), a bit at a time: the few
// kilobytes these checks run over do not need zlib's tables, which would be a tenth of the page.
#pragma once

#include <cstdint>
#include <span>

uint32_t Crc32(std::span<const uint8_t> bytes);
