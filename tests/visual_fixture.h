// A graphics screen on the scripted device, opened as the program opens it, for the display tests.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"
#include "runtime/graph.h"
#include "runtime/the_screen.h"

// The scripted device is installed first, so that the services and InitGraph start with it in
// place. A failed open is recorded as a test failure, yet the device is still returned.
inline ScriptedDevice& OpenGraphicsScreen(ScriptedOptions options = {}) {
  ScriptedDevice& device = InstallScriptedDevice(options);
  StartServices();
  int16_t driver = 0, mode = 0;
  InitGraph(driver, mode, MATRIX_PLANE_BUILD_DIR);
  EXPECT_EQ(GraphStatus(), GrOk);
  return device;
}

// One byte per pixel, row after row. x must stay below Width: x = Width would name the first pixel
// of the next row.
inline uint8_t PixelAt(int x, int y) {
  return TheScreen.Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(TheScreen.Width) +
                          static_cast<std::size_t>(x)];
}

// Sorted by y, then x, which expected lists have to follow.
inline std::vector<std::pair<int, int>> LitPixels() {
  std::vector<std::pair<int, int>> lit;
  for (int y = 0; y < TheScreen.Height; ++y)
    for (int x = 0; x < TheScreen.Width; ++x)
      if (PixelAt(x, y) != 0) lit.emplace_back(x, y);
  return lit;
}
