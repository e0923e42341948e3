// The one palette of the text screen, which the graphics driver's modes start with too.
#pragma once

#include <array>

#include "device/screen.h"

// The usual 16 colours: black, blue, green, cyan, red, magenta, brown, light grey, then their
// bright forms. The VGA driver's modes start with them, and the text screen shows them.
constexpr std::array<Rgb, 16> StandardPalette = {{{0, 0, 0},
                                                  {0, 0, 170},
                                                  {0, 170, 0},
                                                  {0, 170, 170},
                                                  {170, 0, 0},
                                                  {170, 0, 170},
                                                  {170, 85, 0},
                                                  {170, 170, 170},
                                                  {85, 85, 85},
                                                  {85, 85, 255},
                                                  {85, 255, 85},
                                                  {85, 255, 255},
                                                  {255, 85, 85},
                                                  {255, 85, 255},
                                                  {255, 255, 85},
                                                  {255, 255, 255}}};
