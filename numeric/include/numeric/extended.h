// Extended: the 80-bit extended real of the floating-point run-time, done in integers.
//
// The program's arithmetic is defined in that format (a 64-bit significand with an explicit integer
// bit, a 15-bit exponent, round to nearest with ties to even at every step, gradual underflow,
// overflow to infinity), and its pictures depend on the last bit of it. Only x86's long double is
// that format, and only with some compilers; elsewhere long double is a 64- or 128-bit type and the
// same source draws other pixels. So the format is modelled here exactly, in 64-bit integers, with
// just the operations the program uses; each one gives the same bits as the x87 unit does.
#pragma once

#include <cstdint>
#include <vector>

struct Extended {
  uint64_t Significand = 0;   // with the integer bit (bit 63) explicit
  uint16_t SignExponent = 0;  // sign in bit 15, exponent biased by 16383 below it
};

constexpr int ExtendedBias = 16383;
constexpr uint16_t ExtendedMaxExponent = 0x7FFF;  // infinities and NaNs

Extended ExtendedFromInt(int64_t value);    // exact
Extended ExtendedFromDouble(double value);  // exact
// significand * 2^exponent, rounded once to the format (exact whenever it fits).
Extended ExtendedFromParts(bool negative, uint64_t significand, int64_t exponent);
// The nearest double, ties to even: subnormal, or infinite beyond the double's range.
double ExtendedToDouble(Extended value);
// Toward zero, for a finite value of magnitude below 2^63.
int64_t ExtendedToInt(Extended value);

Extended operator+(Extended a, Extended b);
Extended operator-(Extended a, Extended b);
Extended operator*(Extended a, Extended b);
Extended operator/(Extended a, Extended b);
Extended operator-(Extended a);
// NaN compares unequal to everything, itself included; +0 equals -0.
bool operator==(Extended a, Extended b);
bool operator<(Extended a, Extended b);
inline bool operator!=(Extended a, Extended b) {
  return !(a == b);
}
inline bool operator>(Extended a, Extended b) {
  return b < a;
}
inline bool operator<=(Extended a, Extended b) {
  return a < b || a == b;
}
inline bool operator>=(Extended a, Extended b) {
  return b < a || a == b;
}

// The nearest integer, ties to even, in the format (as rint in the default rounding mode).
Extended RoundToInteger(Extended value);
// The square root, rounded once (as the x87 unit's); NaN below zero, and -0 for -0.
Extended Sqrt(Extended value);
Extended Abs(Extended value);
bool IsNegative(Extended value);  // the sign bit
bool IsFinite(Extended value);
bool IsNaN(Extended value);
// 10^(step * k) for k = 0 .. count - 1, each rounded once to the format from the exact integer
// (infinite beyond its range).
std::vector<Extended> PowersOfTen(int step, int count);
