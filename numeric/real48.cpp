// The 6-byte real, done in integers. Every operation forms its exact result (or a truncated one
// with more bits than needed) as a wide integer times a power of two and rounds it once.
//
// Rounding is to the nearest 40-bit significand, halves away from zero. For that mode the first
// discarded bit alone decides: if it is set the discarded part is at least half an ulp, whatever
// follows, so no sticky bit is needed.
//
// Tiny results are judged after rounding: a result whose rounded magnitude is below 2^-128 becomes
// zero. Results whose rounded magnitude reaches 2^127 saturate to the largest finite magnitude
// with the result's sign; so does division by zero (the stopwatch never does either).
#include "numeric/real48.h"

#include <bit>
#include <utility>

#include "numeric/wide.h"

namespace {

constexpr int SignificandBits = 40;
constexpr int ExponentBias = 129;
// A significand m (2^39 <= m < 2^40) with exponent byte b stands for m * 2^(b - ScaleBias).
constexpr int ScaleBias = ExponentBias + SignificandBits - 1;
constexpr uint64_t HiddenBit = uint64_t{1} << (SignificandBits - 1);

struct Unpacked {
  bool Negative = false;
  uint64_t Significand = 0;  // 0 for the value zero, else with HiddenBit set
  int Exponent = 0;          // value = Significand * 2^Exponent
};

Unpacked Unpack(Real48 value) {
  Unpacked u;
  const auto& b = value.Bytes;
  if (b[0] == 0) return u;
  uint64_t fraction = 0;
  for (int i = 5; i >= 1; --i) fraction = (fraction << 8) | b[static_cast<std::size_t>(i)];
  u.Negative = (b[5] & 0x80) != 0;
  u.Significand = (fraction & (HiddenBit - 1)) | HiddenBit;
  u.Exponent = b[0] - ScaleBias;
  return u;
}

Real48 Pack(bool negative, uint64_t significand, int exponentByte) {
  // The six bytes as one number first: the stores then merge into whole words.
  const uint64_t bits = static_cast<uint64_t>(exponentByte) | (significand & (HiddenBit - 1)) << 8 |
                        (negative ? uint64_t{1} << 47 : 0);
  Real48 r;
  for (std::size_t i = 0; i < 6; ++i) r.Bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
  return r;
}

// Rounds magnitude * 2^exponent (magnitude may be a truncation: only bits at or above the
// first discarded one need be right) and packs it.
Real48 Round(bool negative, U128 magnitude, int exponent) {
  if (magnitude == U128{}) return Real48{};
  const int length = BitLength(magnitude);
  uint64_t significand = 0;
  if (length > SignificandBits) {
    const int shift = length - SignificandBits;
    significand = ShiftRight(magnitude, shift).Lo;
    const bool roundUp = (ShiftRight(magnitude, shift - 1).Lo & 1) != 0;
    exponent += shift;
    if (roundUp && ++significand == HiddenBit << 1) {
      significand = HiddenBit;
      ++exponent;
    }
  } else {
    const int shift = SignificandBits - length;
    significand = magnitude.Lo << shift;
    exponent -= shift;
  }
  // Compared in long long: exponents from the extended format reach about +-16,500.
  const long long exponentByte = static_cast<long long>(exponent) + ScaleBias;
  if (exponentByte < 1) return Real48{};
  if (exponentByte > 255) return Pack(negative, (HiddenBit << 1) - 1, 255);
  return Pack(negative, significand, static_cast<int>(exponentByte));
}

Real48 Round(bool negative, uint64_t magnitude, int exponent) {
  return Round(negative, U128{0, magnitude}, exponent);
}

Real48 AddUnpacked(Unpacked a, Unpacked b) {
  if (a.Significand == 0) return Round(b.Negative, b.Significand, b.Exponent);
  if (b.Significand == 0) return Round(a.Negative, a.Significand, a.Exponent);
  if (a.Exponent < b.Exponent) std::swap(a, b);
  // With b more than 64 binary places below a it is under a quarter of a's ulp and cannot move
  // the rounded result away from a.
  const int gap = a.Exponent - b.Exponent;
  if (gap > 64) return Round(a.Negative, a.Significand, a.Exponent);
  const U128 big = ShiftLeft({0, a.Significand}, gap);
  const U128 small{0, b.Significand};
  if (a.Negative == b.Negative) return Round(a.Negative, big + small, b.Exponent);
  if (!(big < small)) return Round(a.Negative, big - small, b.Exponent);
  return Round(b.Negative, small - big, b.Exponent);
}

}  // namespace

Real48 Real48FromInt(int64_t value) {
  const bool negative = value < 0;
  const uint64_t magnitude =
      negative ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  return Round(negative, magnitude, 0);
}

Real48 Real48FromExtended(Extended value) {
  if (IsNaN(value) || value == Extended{}) return Real48{};
  const bool negative = IsNegative(value);
  if (!IsFinite(value)) return Round(negative, 1, 1000);  // saturates
  // The significand as an integer and the weight of its last bit (denormals as for exponent 1).
  const int biased = value.SignExponent & ExtendedMaxExponent;
  const int lsb = (biased == 0 ? 1 : biased) - ExtendedBias - 63;
  return Round(negative, value.Significand, lsb);
}

Extended Real48ToExtended(Real48 value) {
  const Unpacked u = Unpack(value);
  return ExtendedFromParts(u.Negative, u.Significand, u.Exponent);
}

Real48 Real48Add(Real48 a, Real48 b) {
  return AddUnpacked(Unpack(a), Unpack(b));
}

Real48 Real48Sub(Real48 a, Real48 b) {
  Unpacked negated = Unpack(b);
  negated.Negative = !negated.Negative;
  return AddUnpacked(Unpack(a), negated);
}

Real48 Real48Mul(Real48 a, Real48 b) {
  const Unpacked x = Unpack(a);
  const Unpacked y = Unpack(b);
  if (x.Significand == 0 || y.Significand == 0) return Real48{};
  return Round(x.Negative != y.Negative, Mul64(x.Significand, y.Significand),
               x.Exponent + y.Exponent);
}

Real48 Real48Div(Real48 a, Real48 b) {
  const Unpacked x = Unpack(a);
  const Unpacked y = Unpack(b);
  const bool negative = x.Negative != y.Negative;
  if (x.Significand == 0) return Real48{};
  if (y.Significand == 0) return Round(negative, 1, 1000);  // saturates
  // 88 extra places give a quotient of at least 48 bits: the 40 kept and the rounding bit.
  constexpr int Extra = 88;
  const uint64_t high = x.Significand << (Extra - 64);  // x * 2^Extra = high * 2^64
  uint64_t remainder = 0;
  const uint64_t low = Div128By64(high % y.Significand, 0, y.Significand, remainder);
  return Round(negative, U128{high / y.Significand, low}, x.Exponent - y.Exponent - Extra);
}
