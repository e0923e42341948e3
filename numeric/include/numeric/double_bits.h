// The fields of an IEEE double, and the double that fields make: the one place where the
// floating-point run-time reads and writes a double's bits.
#pragma once

#include <cstdint>
#include <cstring>

constexpr int DoubleBias = 1023;
constexpr int DoubleMaxExponent = 0x7FF;  // infinities and NaNs
constexpr int DoubleFractionBits = 52;
constexpr uint64_t DoubleFractionMask = (uint64_t{1} << DoubleFractionBits) - 1;
constexpr uint64_t DoubleIntegerBit = uint64_t{1} << DoubleFractionBits;
constexpr int DoubleMinLsb = 1 - DoubleBias - DoubleFractionBits;  // -1074: denormals' last bit

struct DoubleBits {
  bool Negative = false;
  int Exponent = 0;       // biased: 0 for zeros and denormals, DoubleMaxExponent beyond the finite
  uint64_t Fraction = 0;  // the 52 stored bits

  // For a finite value, |value| = Significand() * 2^Lsb(), the implicit integer bit included.
  uint64_t Significand() const { return Exponent == 0 ? Fraction : Fraction | DoubleIntegerBit; }
  int Lsb() const {
    return Exponent == 0 ? DoubleMinLsb : Exponent - DoubleBias - DoubleFractionBits;
  }
};

// std::bit_cast is missing from some standard libraries (Emscripten's): memcpy does the same.
inline DoubleBits DecodeDouble(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return {(bits >> 63) != 0, static_cast<int>(bits >> DoubleFractionBits & DoubleMaxExponent),
          bits & DoubleFractionMask};
}

// Fraction bits above the 52 are ignored; the exponent must be in 0 .. DoubleMaxExponent.
inline double EncodeDouble(DoubleBits fields) {
  const uint64_t bits = (fields.Negative ? uint64_t{1} << 63 : 0) |
                        static_cast<uint64_t>(fields.Exponent) << DoubleFractionBits |
                        (fields.Fraction & DoubleFractionMask);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}
