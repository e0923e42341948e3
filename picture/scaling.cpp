/*
 * Maps destination pixels to runs of source pixels in integer arithmetic, and finds the highest
 * index in a block.
 */
#include "picture/scaling.h"

#include <algorithm>

ScaledAxis MapScaledAxis(int dest, int source, int num, int den) {
  ScaledAxis axis;
  axis.First.resize(static_cast<std::size_t>(dest));
  axis.Count.resize(static_cast<std::size_t>(dest));
  for (int d = 0; d < dest; ++d) {
    const auto at = static_cast<std::size_t>(d);
    const int first = std::min(static_cast<int>(int64_t{d} * den / num), source - 1);
    const int next =
        d + 1 == dest && num < den ? source : static_cast<int>(int64_t{d + 1} * den / num);
    axis.First[at] = first;
    // Four pixels drawn as three give First 0, 1, 2 and Count 1, 1, 2. Enlarged, next can equal
    // first, and the count is raised to 1.
    axis.Count[at] = std::clamp(next - first, 1, source - first);
  }
  return axis;
}

uint8_t BrightestIndex(const uint8_t* at, std::size_t stride, int columns, int rows) {
  uint8_t best = 0;
  for (int r = 0; r < rows; ++r, at += stride)
    for (int c = 0; c < columns; ++c) best = std::max<uint8_t>(best, at[c] & 15);
  return best;
}
