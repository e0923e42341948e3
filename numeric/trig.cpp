// The argument is reduced exactly enough by a multiplication with the bits of 2/pi (the part of
// x * 2/pi that is a multiple of 4 is never formed, so any double takes the same few steps), the
// reduced angle r in [-pi/4, pi/4] goes through the Taylor series of cos r and sin r / r in
// 128-bit fixed point, and each result is rounded once to a double. Every step truncates; the
// errors add up to well under 2^-118 of the result, and the rounding is checked against that bound.
#include "numeric/trig.h"

#include <array>
#include <bit>
#include <cstring>
#include <limits>

#include "numeric/wide.h"

namespace {

// The bits of 2/pi after the binary point, most significant first.
constexpr uint64_t TwoOverPi[] = {
    0xA2F9836E4E441529, 0xFC2757D1F534DDC0, 0xDB6295993C439041, 0xFE5163ABDEBBC561,
    0xB7246E3A424DD2E0, 0x06492EEA09D1921C, 0xFE1DEB1CB129A73E, 0xE88235F52EBB4484,
    0xE99C7026B45F7E41, 0x3991D639835339F4, 0x9C845F8BBDF9283B, 0x1FF897FFDE05980F,
    0xEF2F118B5A0A6D1F, 0x6D367ECF27CB09B7, 0x4F463F669E5FEA2D, 0x7527BAC7EBE5F17B,
    0x3D0739F78A5292EA, 0x6BFB5FB11F8D5D08, 0x56033046FC7B6BAB, 0xF0CFBC209AF4361D,
    0xA9E391615EE61B08, 0x6599855F14A06840, 0x8DFFD8804D732731, 0x06061556CA73A8C9,
    0x60E27BC08C6B47C4, 0x19C367CDDCE8092A};

// pi/2 in 1.127 fixed point (truncated).
constexpr U128 HalfPi{0xC90FDAA22168C234, 0xC4C6628B80DC1CD1};

// Bit i (counted from 1 after the binary point) of 2/pi, and 64 of them from i on.
constexpr uint64_t TwoOverPiWord(int i) {
  auto word = [](int w) { return w < static_cast<int>(std::size(TwoOverPi)) ? TwoOverPi[w] : 0; };
  const int w = (i - 1) / 64, b = (i - 1) % 64;
  if (b == 0) return word(w);
  return word(w) << b | word(w + 1) >> (64 - b);
}

// The high 128 bits of the 256-bit product a * b.
U128 MulHigh(U128 a, U128 b) {
  const U128 hh = Mul64(a.Hi, b.Hi), hl = Mul64(a.Hi, b.Lo), lh = Mul64(a.Lo, b.Hi),
             ll = Mul64(a.Lo, b.Lo);
  const U128 middle = U128{0, hl.Lo} + U128{0, lh.Lo} + U128{0, ll.Hi};
  return hh + U128{0, hl.Hi} + U128{0, lh.Hi} + U128{0, middle.Hi};
}

// a * b for values in [0, 2) held in 1.127 fixed point, truncated; the product of the low halves
// is left out (it moves the result by at most two units of its last bit).
U128 MulFixed(U128 a, U128 b) {
  const U128 hh = Mul64(a.Hi, b.Hi), hl = Mul64(a.Hi, b.Lo), lh = Mul64(a.Lo, b.Hi);
  const U128 middle = U128{0, hl.Lo} + U128{0, lh.Lo};
  return ShiftLeft(hh + U128{0, hl.Hi} + U128{0, lh.Hi} + U128{0, middle.Hi}, 1);
}

// 1/n! in 1.127 fixed point, n = 0 .. 31, each truncated from the one before. The first term left
// out, z^16 / 32!, is below 2^-129.
constexpr std::size_t Terms = 16;  // per series: cos up to z^15 / 30!, sin up to z^15 / 31!
constexpr std::array<U128, 2 * Terms> MakeInverseFactorials() {
  std::array<U128, 2 * Terms> c{};
  c[0] = {uint64_t{1} << 63, 0};
  for (std::size_t n = 1; n < c.size(); ++n) {
    uint64_t remainder = 0;
    const uint64_t hi = c[n - 1].Hi / n;
    const uint64_t lo = Div128By64(c[n - 1].Hi % n, c[n - 1].Lo, n, remainder);
    c[n] = {hi, lo};
  }
  return c;
}
constexpr std::array<U128, 2 * Terms> InverseFactorials = MakeInverseFactorials();

// The terms from z^10 on are below 2^-61 and are summed first in 64 bits, in units of 2^-125
// (where every partial sum fits): an error there is scaled down by z^10 in the result.
constexpr std::size_t TailFrom = 10;
constexpr int TailShift = 2;  // from 1.127 fixed point to units of 2^-125
constexpr std::array<uint64_t, 2 * Terms> MakeTail() {
  std::array<uint64_t, 2 * Terms> t{};
  for (std::size_t n = 2 * TailFrom; n < t.size(); ++n)
    t[n] = ShiftRight(InverseFactorials[n], TailShift).Lo;
  return t;
}
constexpr std::array<uint64_t, 2 * Terms> Tail = MakeTail();

// cos r = sum of (-1)^k z^k / (2k)! and sin r / r = sum of (-1)^k z^k / (2k + 1)! for z = r^2, by
// Horner's rule, side by side. Every partial sum stays in (0, 1] for z <= (pi/4)^2, so the
// alternating signs never need a sign bit.
void Series(U128 z, U128& cosine, U128& sineOverR) {
  const uint64_t z64 = ShiftRight(z, 63).Lo;  // z in units of 2^-64
  uint64_t c64 = Tail[2 * (Terms - 1)], s64 = Tail[2 * (Terms - 1) + 1];
  for (std::size_t k = Terms - 1; k-- > TailFrom;) {
    c64 = Tail[2 * k] - Mul64(z64, c64).Hi;
    s64 = Tail[2 * k + 1] - Mul64(z64, s64).Hi;
  }
  U128 c = ShiftLeft({0, c64}, TailShift), s = ShiftLeft({0, s64}, TailShift);
  for (std::size_t k = TailFrom; k-- > 0;) {
    c = InverseFactorials[2 * k] - MulFixed(z, c);
    s = InverseFactorials[2 * k + 1] - MulFixed(z, s);
  }
  cosine = c;
  sineOverR = s;
}

// A result: magnitude * 2^exponent with the magnitude's top bit set, and its sign.
struct Value {
  bool Negative;
  U128 Magnitude;
  int Exponent;
};

uint64_t Uncertain = 0;

// Rounds to the nearest double; counts the result when it lies within the error bound of a
// halfway point. Results here are normal doubles.
double ToDouble(Value v) {
  constexpr int Dropped = 128 - 53;
  constexpr uint64_t Margin = uint64_t{1} << 16;  // units of the magnitude's last bit
  const U128 below = ShiftRight(ShiftLeft(v.Magnitude, 128 - Dropped), 128 - Dropped);
  const U128 halfway{uint64_t{1} << (Dropped - 1 - 64), 0};
  const U128 distance = below < halfway ? halfway - below : below - halfway;
  if (distance < U128{0, Margin}) ++Uncertain;
  uint64_t significand = ShiftRight(v.Magnitude, Dropped).Lo;
  int exponent = v.Exponent + Dropped;  // of the significand's last bit
  const bool up = !(below < halfway) && (halfway < below || (significand & 1) != 0);
  if (up && ++significand == uint64_t{1} << 53) {
    significand >>= 1;
    ++exponent;
  }
  const uint64_t bits = (v.Negative ? uint64_t{1} << 63 : 0) |
                        static_cast<uint64_t>(exponent + 52 + 1023) << 52 |
                        (significand & ((uint64_t{1} << 52) - 1));
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

Value Normalise(bool negative, U128 magnitude, int exponent) {
  const int shift = 128 - BitLength(magnitude);
  return {negative, ShiftLeft(magnitude, shift), exponent - shift};
}

}  // namespace

void CosSin(double x, double& cosine, double& sine) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  const bool negative = (bits >> 63) != 0;
  const int biased = static_cast<int>(bits >> 52 & 0x7FF);
  if (biased == 0x7FF) {
    cosine = sine = std::numeric_limits<double>::quiet_NaN();
    return;
  }
  // Below 2^-27, x - x^3/6 rounds to x and 1 - x^2/2 to 1.
  if (biased < 1023 - 27) {
    cosine = 1.0;
    sine = x;
    return;
  }
  const uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | uint64_t{1} << 52;
  const int e = biased - 1075;  // |x| = m * 2^e

  // |x| * 2/pi, leaving out the bits of 2/pi that only add multiples of 4: the product of m with
  // 256 bits of 2/pi from bit `first` on has `fraction` bits after the binary point.
  const int first = e - 1 > 1 ? e - 1 : 1;
  const int fraction = first + 255 - e;
  uint64_t p[5] = {};  // m * window, least significant word first
  for (int w = 0; w < 4; ++w) {
    const U128 part = Mul64(m, TwoOverPiWord(first + 64 * (3 - w))) + U128{0, p[w]};
    p[w] = part.Lo;
    p[w + 1] = part.Hi;
  }
  auto bit = [&p](int i) { return i < 320 ? (p[i / 64] >> (i % 64) & 1) != 0 : false; };
  unsigned quadrant = (bit(fraction) ? 1u : 0u) | (bit(fraction + 1) ? 2u : 0u);
  // From 1/2 on, the fraction f in [0, 1) is taken as f - 1.
  bool rNegative = false;
  if (bit(fraction - 1)) {
    ++quadrant;
    rNegative = true;
    // 1 - f: the two's complement of the fraction bits.
    for (int w = 0; w < 5; ++w) p[w] = ~p[w];
    for (int w = 0; w < 5; ++w)
      if (++p[w] != 0) break;
  }
  // Clear everything from the binary point up, then find the leading one of what is left.
  for (int i = fraction; i < 320; ++i) p[i / 64] &= ~(uint64_t{1} << (i % 64));
  int top = 0;
  for (int w = 4; w >= 0; --w) {
    if (p[w] != 0) {
      top = 64 * w + 64 - std::countl_zero(p[w]);
      break;
    }
  }
  if (top == 0) {  // x * 2/pi an exact multiple of 1 (never for a double but 0)
    top = 1;
    p[0] = 1;
  }
  // 128 bits of f from its leading one: f = fm * 2^(top - 128 - fraction).
  auto word = [&p](int low) {  // bits low .. low + 63 of p, zeros outside it
    const int w = low >= 0 ? low / 64 : -1 - (-low - 1) / 64, b = low - 64 * w;
    const uint64_t lowWord = w >= 0 && w < 5 ? p[w] : 0;
    const uint64_t highWord = w + 1 >= 0 && w + 1 < 5 ? p[w + 1] : 0;
    return b == 0 ? lowWord : lowWord >> b | highWord << (64 - b);
  };
  const U128 fm{word(top - 64), word(top - 128)};
  // r = f * pi/2, from its leading one.
  const Value r = Normalise(rNegative, MulHigh(fm, HalfPi), top - 128 - fraction + 128 - 127);
  // z = r^2 in 1.127 fixed point.
  const U128 square = MulHigh(r.Magnitude, r.Magnitude);  // r^2 = square * 2^(2 exponent + 128)
  const int shift = -(2 * r.Exponent + 128) - 127;
  const U128 z = shift >= 128 ? U128{} : ShiftRight(square, shift);
  U128 cosR, sinROverR;
  Series(z, cosR, sinROverR);
  const Value c = Normalise(false, cosR, -127);
  const Value s = Normalise(r.Negative, MulHigh(r.Magnitude, sinROverR), r.Exponent + 128 - 127);

  Value cosValue = c, sinValue = s;
  switch (quadrant & 3) {
    case 1:
      cosValue = s, cosValue.Negative = !s.Negative;
      sinValue = c;
      break;
    case 2:
      cosValue = c, cosValue.Negative = true;
      sinValue = s, sinValue.Negative = !s.Negative;
      break;
    case 3:
      cosValue = s;
      sinValue = c, sinValue.Negative = true;
      break;
    default:
      break;
  }
  if (negative) sinValue.Negative = !sinValue.Negative;
  cosine = ToDouble(cosValue);
  sine = ToDouble(sinValue);
}

uint64_t UncertainRoundings() {
  return Uncertain;
}
