// Writing a screen picture as an 8-bit palette PNG (screenshots, replay snapshots).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "device/screen.h"

// The whole PNG file for width x height colour indices, row by row (only the low four bits of
// each count), and their palette; empty when a side is not 1..16384 or compression fails.
std::vector<uint8_t> EncodePng(int width, int height, const uint8_t* indices,
                               const std::array<Rgb, 16>& palette);

// EncodePng written to path, whole or not at all (WriteWholeFile, replacing what is there); false
// when it could not be encoded or written.
bool WritePng(const std::string& path, int width, int height, const uint8_t* indices,
              const std::array<Rgb, 16>& palette);
