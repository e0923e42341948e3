// Angles in degrees with an arc tangent of our own, in the extended format, so that they come out
// the same on every processor (the C library's atan2 differs between systems).
#pragma once

#include "numeric/extended.h"

// The angle of the point (x, y) from the positive x axis, in degrees in (-180, 180]; 0 for the
// origin, and 180 on the negative x axis whatever the sign of a zero y. Points on the axes and the
// diagonals give exactly 0, 45, 90 ...; others are within a few units of the 64-bit significand.
// Finite coordinates only.
Extended AngleInDegrees(Extended y, Extended x);
