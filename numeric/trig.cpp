// The argument is reduced exactly enough by a multiplication with the bits of 2/pi (the part of
// x * 2/pi that is a multiple of 4 is never formed, so any double takes the same few steps), the
// reduced angle r in [-pi/4, pi/4] goes through the Taylor series of cos r and sin r / r in
// 128-bit fixed point, and each result is rounded once to a double. Every step truncates; the
// errors add up to well under 2^-118 of the result, and the rounding is checked against that bound.
#include "numeric/trig.h"

#include <array>
#include <bit>
#include <limits>

#include "numeric/double_bits.h"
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

Value Normalise(bool negative, U128 magnitude, int exponent) {
  const int shift = 128 - BitLength(magnitude);
  return {negative, ShiftLeft(magnitude, shift), exponent - shift};
}

// |x| * 2/pi for |x| = m * 2^e, as 320 bits least significant word first with `Fraction` of them
// after the binary point. The bits of 2/pi that only add multiples of 4 are left out: the product
// of m with 256 bits of 2/pi from bit `first` on.
struct ScaledAngle {
  uint64_t Words[5] = {};
  int Fraction = 0;

  bool Bit(int i) const { return i < 320 ? (Words[i / 64] >> (i % 64) & 1) != 0 : false; }
  // Bits low .. low + 63, zeros outside the 320.
  uint64_t Word(int low) const {
    const int w = low >= 0 ? low / 64 : -1 - (-low - 1) / 64, b = low - 64 * w;
    const uint64_t lowWord = w >= 0 && w < 5 ? Words[w] : 0;
    const uint64_t highWord = w + 1 >= 0 && w + 1 < 5 ? Words[w + 1] : 0;
    return b == 0 ? lowWord : lowWord >> b | highWord << (64 - b);
  }
};

ScaledAngle TimesTwoOverPi(uint64_t m, int e) {
  ScaledAngle a;
  const int first = e - 1 > 1 ? e - 1 : 1;
  a.Fraction = first + 255 - e;
  for (int w = 0; w < 4; ++w) {
    const U128 part = Mul64(m, TwoOverPiWord(first + 64 * (3 - w))) + U128{0, a.Words[w]};
    a.Words[w] = part.Lo;
    a.Words[w + 1] = part.Hi;
  }
  return a;
}

// The angle reduced to r in [-pi/4, pi/4] and the quadrant: |x| = r + quadrant * pi/2 modulo 2 pi.
struct Reduced {
  unsigned Quadrant;
  Value R;
};

Reduced Reduce(uint64_t m, int e) {
  ScaledAngle a = TimesTwoOverPi(m, e);
  unsigned quadrant = (a.Bit(a.Fraction) ? 1u : 0u) | (a.Bit(a.Fraction + 1) ? 2u : 0u);
  // From 1/2 on, the fraction f in [0, 1) is taken as f - 1.
  bool negative = false;
  if (a.Bit(a.Fraction - 1)) {
    ++quadrant;
    negative = true;
    // 1 - f: the two's complement of the fraction bits.
    for (uint64_t& word : a.Words) word = ~word;
    for (uint64_t& word : a.Words)
      if (++word != 0) break;
  }
  // Clear everything from the binary point up, then find the leading one of what is left.
  for (int i = a.Fraction; i < 320; ++i) a.Words[i / 64] &= ~(uint64_t{1} << (i % 64));
  int top = 0;
  for (int w = 4; w >= 0; --w) {
    if (a.Words[w] != 0) {
      top = 64 * w + 64 - std::countl_zero(a.Words[w]);
      break;
    }
  }
  if (top == 0) {  // x * 2/pi an exact multiple of 1 (never for a double but 0)
    top = 1;
    a.Words[0] = 1;
  }
  // 128 bits of f from its leading one, f = fm * 2^(top - 128 - fraction), and r = f * pi/2.
  const U128 fm{a.Word(top - 64), a.Word(top - 128)};
  return {quadrant, Normalise(negative, MulHigh(fm, HalfPi), top - 128 - a.Fraction + 128 - 127)};
}

// cos r and sin r of the reduced angle.
void CosSinOfReduced(Value r, Value& cosine, Value& sine) {
  // z = r^2 in 1.127 fixed point.
  const U128 square = MulHigh(r.Magnitude, r.Magnitude);  // r^2 = square * 2^(2 exponent + 128)
  const int shift = -(2 * r.Exponent + 128) - 127;
  const U128 z = shift >= 128 ? U128{} : ShiftRight(square, shift);
  U128 cosR, sinROverR;
  Series(z, cosR, sinROverR);
  cosine = Normalise(false, cosR, -127);
  sine = Normalise(r.Negative, MulHigh(r.Magnitude, sinROverR), r.Exponent + 128 - 127);
}

// cos and sin of r + quadrant * pi/2 from those of r.
void TurnByQuadrant(unsigned quadrant, Value& cosine, Value& sine) {
  const Value c = cosine, s = sine;
  switch (quadrant & 3) {
    case 1:
      cosine = s, cosine.Negative = !s.Negative;
      sine = c;
      break;
    case 2:
      cosine = c, cosine.Negative = true;
      sine = s, sine.Negative = !s.Negative;
      break;
    case 3:
      cosine = s;
      sine = c, sine.Negative = true;
      break;
    default:
      break;
  }
}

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
  if (up && ++significand == DoubleIntegerBit << 1) {
    significand >>= 1;
    ++exponent;
  }
  return EncodeDouble({v.Negative, exponent + DoubleFractionBits + DoubleBias, significand});
}

}  // namespace

void CosSin(double x, double& cosine, double& sine) {
  const DoubleBits d = DecodeDouble(x);
  if (d.Exponent == DoubleMaxExponent) {
    cosine = sine = std::numeric_limits<double>::quiet_NaN();
    return;
  }
  // Below 2^-27, x - x^3/6 rounds to x and 1 - x^2/2 to 1.
  if (d.Exponent < DoubleBias - 27) {
    cosine = 1.0;
    sine = x;
    return;
  }
  const Reduced reduced = Reduce(d.Significand(), d.Lsb());
  Value c, s;
  CosSinOfReduced(reduced.R, c, s);
  TurnByQuadrant(reduced.Quadrant, c, s);
  if (d.Negative) s.Negative = !s.Negative;
  cosine = ToDouble(c);
  sine = ToDouble(s);
}

uint64_t UncertainRoundings() {
  return Uncertain;
}
