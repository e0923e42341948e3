// WCAG 2.1's relative luminance and contrast ratio, computed here from their definitions: what the
// print palette's inks are held to.
#pragma once

#include <cmath>
#include <cstdint>

#include "device/screen.h"

inline double ContrastAgainstWhite(const Rgb& colour) {
  auto linear = [](uint8_t channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  const double luminance =
      0.2126 * linear(colour.R) + 0.7152 * linear(colour.G) + 0.0722 * linear(colour.B);
  return 1.05 / (luminance + 0.05);
}
