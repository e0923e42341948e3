// A picture drawn at another size, each pixel standing for the source pixels it covers. Shrunk,
// a pixel takes the highest colour index among them (the brightest, in the palettes used), so that
// lines one pixel wide and glyph strokes never drop out. The window and the replay tool's icons
// both draw so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One axis of source pixels drawn as dest pixels, at the scale num / den: destination pixel d
// stands for the source pixels from First[d], Count[d] of them (more than one only when shrunk;
// shrunk, the last destination pixel also stands for those that rounding leaves after it).
struct ScaledAxis {
  std::vector<int> First, Count;
};
ScaledAxis MapScaledAxis(int dest, int source, int num, int den);

// The highest colour index (low four bits) in the block of columns x rows pixels at `at`, its rows
// stride pixels apart.
uint8_t BrightestIndex(const uint8_t* at, std::size_t stride, int columns, int rows);
