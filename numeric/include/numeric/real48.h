// A 6-byte real: exponent byte biased by 129 (0 means zero), 39-bit fraction below an implicit 1
// least significant byte first, sign in the top bit of the last byte. The stopwatch computes in it.
#pragma once

#include <array>
#include <cstdint>

#include "numeric/extended.h"

struct Real48 {
  std::array<uint8_t, 6> Bytes{};  // as laid out in memory
};

Real48 Real48FromInt(int64_t value);  // exact for |value| < 2^40
// Rounds to the 40-bit significand, halves away from zero; below 2^-128 in magnitude gives 0.
Real48 Real48FromExtended(Extended value);
Extended Real48ToExtended(Real48 value);  // exact

// Each operation rounds its exact result once, like the conversion above. Magnitudes from 2^127
// up, infinities and division by zero saturate to the largest finite value; NaN gives 0.
Real48 Real48Add(Real48 a, Real48 b);
Real48 Real48Sub(Real48 a, Real48 b);
Real48 Real48Mul(Real48 a, Real48 b);
Real48 Real48Div(Real48 a, Real48 b);
