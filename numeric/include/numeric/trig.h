// Cosine and sine for the floating-point run-time, the same doubles on every processor: both are
// computed in integers to about 120 bits and rounded once to the nearest double, so they are the
// correctly rounded values whenever the exact one is not within 2^-110 or so of a halfway point
// between two doubles (no such double is known to the tests).
#pragma once

#include <cstdint>

// cos x and sin x of one angle in radians; NaN for infinities and NaN.
void CosSin(double x, double& cosine, double& sine);

// How many results so far lay too close to a halfway point for the rounding to be certain; they
// are rounded from the approximation all the same. For the tests, which expect none.
uint64_t UncertainRoundings();
