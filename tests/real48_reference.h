// A slow reference for 6-byte real rounding, written from the definition rather than from the
// implementation: the exact value is a ratio of integers, and the rounded one is the nearer of the
// two 40-bit neighbours, the larger magnitude when both are equally near.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace reference {

__extension__ typedef unsigned __int128 Wide;

// A dyadic value as the exact ratio Numerator / Denominator (Denominator a power of two).
struct Ratio {
  bool Negative = false;
  Wide Numerator = 0;
  Wide Denominator = 1;
};

// x must be a long double holding a 6-byte real's value (at most 40 significant bits).
inline Ratio ToRatio(long double x) {
  Ratio r;
  r.Negative = x < 0;
  x = std::fabs(x);
  while (x != std::floor(x)) {
    x *= 2;
    r.Denominator <<= 1;
  }
  r.Numerator = static_cast<Wide>(x);
  return r;
}

// Rounds negative ? -(num / den) : num / den to 40 significant bits, halves away from zero,
// and gives zero below 2^-128. Operands must be small enough for the scaled products to fit.
inline long double RoundRatio(bool negative, Wide num, Wide den) {
  if (num == 0) return 0.0L;
  // Find k with 2^39 <= num * 2^k / den < 2^40. Factors of two are taken out of den first so
  // that the scaled operands stay small.
  auto bitLength = [](Wide x) {
    int n = 0;
    while (x != 0) {
      x >>= 1;
      ++n;
    }
    return n;
  };
  auto twos = [](Wide x) {
    int n = 0;
    while ((x & 1) == 0) {
      x >>= 1;
      ++n;
    }
    return n;
  };
  int k = 40 - (bitLength(num) - bitLength(den));
  auto shifted = [](Wide x, int by) {
    if (by > 0 && (by >= 128 || (x >> (128 - by)) != 0)) {
      throw std::out_of_range("operands too large for the reference");
    }
    return x << by;
  };
  const int denTwos = twos(den);
  auto scaledNum = [&] { return k >= 0 ? shifted(num, k - std::min(k, denTwos)) : num; };
  auto scaledDen = [&] { return k >= 0 ? den >> std::min(k, denTwos) : shifted(den, -k); };
  const Wide low = Wide{1} << 39;
  const Wide high = Wide{1} << 40;
  for (int guard = 0; guard < 400; ++guard) {
    const Wide q = scaledNum() / scaledDen();
    if (q < low) {
      ++k;
    } else if (q >= high) {
      --k;
    } else {
      const Wide remainder = scaledNum() - q * scaledDen();
      const Wide rounded = 2 * remainder >= scaledDen() ? q + 1 : q;
      const long double magnitude = std::ldexp(static_cast<long double>(rounded), -k);
      if (magnitude < std::ldexp(1.0L, -128)) return 0.0L;
      return negative ? -magnitude : magnitude;
    }
  }
  throw std::out_of_range("operands too large for the reference");
}

inline long double Round(const Ratio& r) {
  return RoundRatio(r.Negative, r.Numerator, r.Denominator);
}

inline long double Add(long double a, long double b) {
  const Ratio x = ToRatio(a);
  const Ratio y = ToRatio(b);
  const Wide den = x.Denominator > y.Denominator ? x.Denominator : y.Denominator;
  const Wide nx = x.Numerator * (den / x.Denominator);
  const Wide ny = y.Numerator * (den / y.Denominator);
  if (x.Negative == y.Negative) return RoundRatio(x.Negative, nx + ny, den);
  if (nx >= ny) return RoundRatio(x.Negative, nx - ny, den);
  return RoundRatio(y.Negative, ny - nx, den);
}

inline long double Sub(long double a, long double b) {
  return Add(a, -b);
}

inline long double Mul(long double a, long double b) {
  const Ratio x = ToRatio(a);
  const Ratio y = ToRatio(b);
  return RoundRatio(x.Negative != y.Negative, x.Numerator * y.Numerator,
                    x.Denominator * y.Denominator);
}

inline long double Div(long double a, long double b) {
  const Ratio x = ToRatio(a);
  const Ratio y = ToRatio(b);
  return RoundRatio(x.Negative != y.Negative, x.Numerator * y.Denominator,
                    x.Denominator * y.Numerator);
}

// The six bytes of a value that a 6-byte real holds exactly, built from the layout's definition.
inline std::array<uint8_t, 6> Encode(long double x) {
  std::array<uint8_t, 6> bytes{};
  if (x == 0) return bytes;
  int exponent = 0;
  const long double fraction = std::frexp(std::fabs(x), &exponent);  // x = fraction * 2^exponent
  const auto significand = static_cast<uint64_t>(std::ldexp(fraction, 40));
  if (std::ldexp(static_cast<long double>(significand), exponent - 40) != std::fabs(x)) {
    throw std::invalid_argument("not a 6-byte real value");
  }
  bytes[0] = static_cast<uint8_t>(exponent - 1 + 129);
  for (std::size_t i = 1; i <= 5; ++i)
    bytes[i] = static_cast<uint8_t>(significand >> (8 * (i - 1)));
  bytes[5] = static_cast<uint8_t>((bytes[5] & 0x7F) | (x < 0 ? 0x80 : 0));
  return bytes;
}

}  // namespace reference
