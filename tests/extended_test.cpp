// Extended against the x87 unit's 80-bit arithmetic: a table of the hard cases with the results the
// hardware gives (so that it runs on every processor), and on x86-64 random operands against the
// hardware itself, bit for bit.
#include "numeric/extended.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "long_double.h"
#include "numeric/wide.h"

namespace {

bool SameBits(Extended a, Extended b) {
  return a.Significand == b.Significand && a.SignExponent == b.SignExponent;
}

Extended Apply(char op, Extended a, Extended b) {
  switch (op) {
    case '+':
      return a + b;
    case '-':
      return a - b;
    case '*':
      return a * b;
    case '/':
      return a / b;
    default:
      return RoundToInteger(a);
  }
}

struct OperationCase {
  char Op;  // r: RoundToInteger of A
  Extended A, B, Expected;
};

// Ties, carries out of the significand, the largest and smallest values, overflow, gradual
// underflow, signed zeros; the expected bits are the x87 unit's.
const OperationCase OperationCases[] = {
    {'+',
     {0x8000000000000000, 0x3FFF},
     {0x8000000000000000, 0x3FBF},
     {0x8000000000000000, 0x3FFF}},  // a tie below 1 + ulp: stays even
    {'+',
     {0x8000000000000001, 0x3FFF},
     {0x8000000000000000, 0x3FBF},
     {0x8000000000000002, 0x3FFF}},  // a tie from an odd significand: up
    {'+',
     {0x8000000000000000, 0x3FFF},
     {0x8000000000000080, 0x3FBF},
     {0x8000000000000001, 0x3FFF}},  // just above the tie: up
    {'+',
     {0xFFFFFFFFFFFFFFFF, 0x403E},
     {0x8000000000000000, 0x3FFE},
     {0x8000000000000000, 0x403F}},  // all ones plus a half: carries out of the significand
    {'+',
     {0xFFFFFFFFFFFFFFFF, 0x403E},
     {0x8000000000000000, 0x3FFF},
     {0x8000000000000000, 0x403F}},  // carry into a new binade
    {'-',
     {0x8000000000000000, 0x3FFF},
     {0x8000000000000000, 0x3FBE},
     {0x8000000000000000, 0x3FFF}},  // borrow just below a power of two
    {'-',
     {0x8000000000000000, 0x3FFF},
     {0x8000000008000000, 0x3FBF},
     {0xFFFFFFFFFFFFFFFF, 0x3FFE}},  // difference below a power of two with sticky bits
    {'-',
     {0x8000000000000001, 0x3FFF},
     {0x8000000000000000, 0x3FFF},
     {0x8000000000000000, 0x3FC0}},  // exact cancellation to one ulp
    {'-',
     {0xC000000000000000, 0x3FFF},
     {0xC000000000000000, 0x3FFF},
     {0x0000000000000000, 0x0000}},  // exact zero is +0
    {'+',
     {0x0000000000000000, 0x8000},
     {0x0000000000000000, 0x8000},
     {0x0000000000000000, 0x8000}},  // -0 + -0
    {'+',
     {0x0000000000000000, 0x0000},
     {0x0000000000000000, 0x8000},
     {0x0000000000000000, 0x0000}},  // +0 + -0
    {'+',
     {0x8000000000000000, 0x40C7},
     {0x8000000000000000, 0xBF37},
     {0x8000000000000000, 0x40C7}},  // a far smaller addend of the other sign
    {'+',
     {0xFFFFFFFFFFFFFFFF, 0x7FFE},
     {0xFFFFFFFFFFFFFFFF, 0x7FFE},
     {0x8000000000000000, 0x7FFF}},  // overflow to infinity
    {'+',
     {0xFFFFFFFFFFFFFFFF, 0x7FFE},
     {0x8000000000000000, 0x7FBD},
     {0xFFFFFFFFFFFFFFFF, 0x7FFE}},  // below half an ulp of the largest: stays
    {'+',
     {0xFFFFFFFFFFFFFFFF, 0x7FFE},
     {0x8000000000000000, 0x7FBE},
     {0x8000000000000000, 0x7FFF}},  // half an ulp of the largest: overflows (ties to even)
    {'*',
     {0xFFFFFFFFFFFFFFFF, 0x7FFE},
     {0x8000000000000000, 0x3FFE},
     {0xFFFFFFFFFFFFFFFF, 0x7FFD}},  // the largest halved
    {'*',
     {0x8000000000000000, 0x670F},
     {0x8000000000000000, 0x670F},
     {0x8000000000000000, 0x7FFF}},  // product overflow
    {'*',
     {0x8000000000000000, 0x0001},
     {0x8000000000000000, 0x3FFE},
     {0x4000000000000000, 0x0000}},  // to a denormal exactly
    {'*',
     {0x8000000000000000, 0x0001},
     {0xFFFFFFFFFFFFFFFE, 0x3FFE},
     {0x7FFFFFFFFFFFFFFF, 0x0000}},  // just below the smallest normal: rounds up to it
    {'*',
     {0x8000000000000003, 0x0001},
     {0x8000000000000000, 0x3FFE},
     {0x4000000000000002, 0x0000}},  // denormal tie to even
    {'*',
     {0x0000000000000001, 0x0000},
     {0x8000000000000000, 0x3FFE},
     {0x0000000000000000, 0x0000}},  // half the smallest denormal: ties to zero
    {'*',
     {0x0000000000000003, 0x0000},
     {0x8000000000000000, 0x3FFE},
     {0x0000000000000002, 0x0000}},  // 1.5 denormal units: ties to 2
    {'*',
     {0x8000000000000000, 0x18EF},
     {0x8000000000000000, 0x18EF},
     {0x0000000000000000, 0x0000}},  // underflow to zero
    {'*',
     {0x0000000000000001, 0x8000},
     {0x0000000000000001, 0x0000},
     {0x0000000000000000, 0x8000}},  // -0 from underflow
    {'*',
     {0xC000000000000000, 0x4000},
     {0xAAAAAAAAAAAAAAAB, 0x3FFD},
     {0x8000000000000000, 0x3FFF}},  // rounded product of a rounded third
    {'*',
     {0x8000000080000000, 0x401F},
     {0xFFFFFFFF00000000, 0x401E},
     {0xFFFFFFFFFFFFFFFF, 0x403E}},  // exact 64-bit product
    {'*',
     {0x8000000000000001, 0x403E},
     {0x8000000000000001, 0x403E},
     {0x8000000000000002, 0x407D}},  // tie in a product
    {'*',
     {0xAE9204275937A4C1, 0x7F94},
     {0xCECB8F27F4200F3A, 0x4058},
     {0x8D044EBFC4082B20, 0x7FEE}},  // a power of ten product near the top
    {'/',
     {0x8000000000000000, 0x3FFF},
     {0xC000000000000000, 0x4000},
     {0xAAAAAAAAAAAAAAAB, 0x3FFD}},  // a third
    {'/',
     {0x8000000000000000, 0x4000},
     {0xC000000000000000, 0x4000},
     {0xAAAAAAAAAAAAAAAB, 0x3FFE}},  // two thirds
    {'/',
     {0x8000000000000000, 0x3FFF},
     {0xA000000000000000, 0x4002},
     {0xCCCCCCCCCCCCCCCD, 0x3FFB}},  // a tenth
    {'/',
     {0xC458000000000000, 0x400B},
     {0xFA00000000000000, 0x4008},
     {0xC90E5604189374BC, 0x4001}},  // the end angle
    {'/',
     {0x8000000000000000, 0x3FFF},
     {0xC800000000000000, 0x4005},
     {0xA3D70A3D70A3D70A, 0x3FF8}},  // the angle step
    {'/',
     {0x8000000000000001, 0x3FFF},
     {0x8000000000000000, 0x4000},
     {0x8000000000000001, 0x3FFE}},  // exactly representable half
    {'/',
     {0x8000000000000000, 0x0001},
     {0xC000000000000000, 0x4000},
     {0x2AAAAAAAAAAAAAAB, 0x0000}},  // a denormal quotient
    {'/',
     {0xFFFFFFFFFFFFFFFF, 0x7FFE},
     {0x8000000000000000, 0x3FFE},
     {0x8000000000000000, 0x7FFF}},  // quotient overflow
    {'/',
     {0x0000000000000001, 0x0000},
     {0x8000000000000000, 0x4000},
     {0x0000000000000000, 0x0000}},  // tie to zero in a quotient
    {'/',
     {0xFFFFFFFFFFFFFFFF, 0x403E},
     {0x8000000000000001, 0x403E},
     {0xFFFFFFFFFFFFFFFD, 0x3FFF}},  // quotient just below 2
    {'/',
     {0x8000000000000000, 0x3FFF},
     {0x0000000000000001, 0x0000},
     {0x8000000000000000, 0x7FFF}},  // beyond the range
    {'/',
     {0x8000000000000000, 0xBFFF},
     {0x0000000000000000, 0x0000},
     {0x8000000000000000, 0xFFFF}},  // division by zero
    {'/',
     {0x0000000000000000, 0x0000},
     {0xA000000000000000, 0xC001},
     {0x0000000000000000, 0x8000}},  // zero divided
    {'r',
     {0x8000000000000000, 0x3FFE},
     {0x0000000000000000, 0x0000},
     {0x0000000000000000, 0x0000}},  // rint 0.5 ties to 0
    {'r',
     {0xC000000000000000, 0x3FFF},
     {0x0000000000000000, 0x0000},
     {0x8000000000000000, 0x4000}},  // rint 1.5 ties to 2
    {'r',
     {0xA000000000000000, 0x4000},
     {0x0000000000000000, 0x0000},
     {0x8000000000000000, 0x4000}},  // rint 2.5 ties to 2
    {'r',
     {0x8000000000000000, 0xBFFE},
     {0x0000000000000000, 0x0000},
     {0x0000000000000000, 0x8000}},  // rint -0.5 gives -0
    {'r',
     {0x8000000000000001, 0x3FFE},
     {0x0000000000000000, 0x0000},
     {0x8000000000000000, 0x3FFF}},  // just above a half
    {'r',
     {0x8000000000000000, 0xBFFD},
     {0x0000000000000000, 0x0000},
     {0x0000000000000000, 0x8000}},  // small negative
    {'r',
     {0x8000000000000001, 0x403D},
     {0x0000000000000000, 0x0000},
     {0x8000000000000000, 0x403D}},  // tie at the largest fractional place
    {'r',
     {0xFFFFFFFFFFFFFFFF, 0x403D},
     {0x0000000000000000, 0x0000},
     {0x8000000000000000, 0x403E}},  // rint at 2^63 - 0.5
    {'r',
     {0x9FC0000000000000, 0x4007},
     {0x0000000000000000, 0x0000},
     {0xA000000000000000, 0x4007}},  // a screen tie
    {'r',
     {0xF71D000000000000, 0xC00D},
     {0x0000000000000000, 0x0000},
     {0xF71C000000000000, 0xC00D}},  // a negative screen tie
    {'r',
     {0x0000000000000001, 0x0000},
     {0x0000000000000000, 0x0000},
     {0x0000000000000000, 0x0000}},  // a denormal
};

// The two operations whose code differs between compilers, at the edges of their digits: the
// quotient and remainder must give back the dividend exactly.
TEST(WideTest, DivisionAndProductAgreeAtTheEdges) {
  const uint64_t max = ~uint64_t{0};
  const uint64_t divisors[] = {
      1,   3,       0xFFFFFFFF,         0x100000000,        0x8000000000000000,
      max, max - 1, 0x80000000FFFFFFFF, 0xFFFFFFFF00000001, 0x123456789ABCDEF1};
  std::mt19937_64 random(128);
  for (uint64_t d : divisors) {
    for (uint64_t hi : {uint64_t{0}, d - 1, d / 2, random() % d}) {
      for (uint64_t lo : {uint64_t{0}, max, uint64_t{1} << 63, random()}) {
        uint64_t remainder = 0;
        const uint64_t q = Div128By64(hi, lo, d, remainder);
        ASSERT_LT(remainder, d);
        const U128 back = Mul64(q, d) + U128{0, remainder};
        ASSERT_TRUE(back == (U128{hi, lo})) << std::hex << hi << ":" << lo << " / " << d;
      }
    }
  }
  EXPECT_TRUE(Mul64(max, max) == (U128{max - 1, 1}));
  EXPECT_TRUE(Mul64(0xFFFFFFFF, 0x100000001) == (U128{0, max}));
}

TEST(ExtendedTest, HardCasesGiveTheHardwareBits) {
  for (const OperationCase& c : OperationCases) {
    const Extended got = Apply(c.Op, c.A, c.B);
    EXPECT_TRUE(SameBits(got, c.Expected))
        << c.Op << " of " << std::hex << c.A.Significand << "/" << c.A.SignExponent << " and "
        << c.B.Significand << "/" << c.B.SignExponent << ": got " << got.Significand << "/"
        << got.SignExponent << ", want " << c.Expected.Significand << "/"
        << c.Expected.SignExponent;
  }
}

struct DoubleCase {
  Extended Value;
  uint64_t Expected;  // the double's bits
};

// Rounding to double: ties, the edges of the double range, denormal results.
const DoubleCase DoubleCases[] = {
    {{0x8000000000000400, 0x3FFF}, 0x3FF0000000000000},  // tie to even: 1
    {{0x8000000000000C00, 0x3FFF}, 0x3FF0000000000002},  // tie to even: up
    {{0x8000000000000401, 0x3FFF}, 0x3FF0000000000001},  // above the tie
    {{0xFFFFFFFFFFFFFC00, 0x43FE},
     0x7FF0000000000000},  // half an ulp above the largest double: infinity
    {{0xFFFFFFFFFFFFFA00, 0x43FE}, 0x7FEFFFFFFFFFFFFF},  // below that half: the largest double
    {{0x8000000000000000, 0x3BCC}, 0x0000000000000000},  // half the smallest denormal: 0
    {{0xC000000000000000, 0x3BCD}, 0x0000000000000002},  // 1.5 denormal units: 2
    {{0x8000004000000000, 0x3BCC}, 0x0000000000000001},  // above half the smallest: the smallest
    {{0xFFFFFFFFFFFFFC00, 0x3C00},
     0x0010000000000000},  // just below the smallest normal: rounds to it
    {{0x8000000000000000, 0xB82F}, 0x8000000000000000},  // -0
    {{0xD1BA8323FE558C61, 0x73E6}, 0x7FF0000000000000},  // infinity
    {{0xFFFFFFFFFFFFFFFF, 0xFFFE}, 0xFFF0000000000000},  // -infinity
    {{0xCCCCCCCCCCCCCCCD, 0x3FFB}, 0x3FB999999999999A},  // 0.1
    {{0x0000000000000001, 0x0000}, 0x0000000000000000},  // 0
};

uint64_t Bits(double d) {
  uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

TEST(ExtendedTest, RoundsToTheNearestDoubleLikeTheHardware) {
  for (const DoubleCase& c : DoubleCases)
    EXPECT_EQ(Bits(ExtendedToDouble(c.Value)), c.Expected)
        << std::hex << c.Value.Significand << "/" << c.Value.SignExponent;
}

// The roots from exact integer square roots (floor(sqrt(n * 4^k)), rounded); below zero the
// invalid operation's NaN.
TEST(ExtendedTest, SquareRootsAreRoundedOnce) {
  const struct {
    Extended Value, Root;
  } cases[] = {
      {ExtendedFromInt(2), {0xB504F333F9DE6484, 0x3FFF}},
      {ExtendedFromInt(3), {0xDDB3D742C265539E, 0x3FFF}},  // rounded up
      {ExtendedFromInt(5), {0x8F1BBCDCBFA53E0B, 0x4000}},
      {ExtendedFromInt(10), {0xCA62C1D6D2DA9490, 0x4000}},
      {ExtendedFromInt(4), {0x8000000000000000, 0x4000}},
      {ExtendedFromInt(0x7FFFFFFF) * ExtendedFromInt(0x7FFFFFFF), ExtendedFromInt(0x7FFFFFFF)},
      {{0x8000000000000000, 0x7FFE}, {0xB504F333F9DE6484, 0x5FFE}},  // 2^16383
      {{0x0000000000000001, 0x0000}, {0xB504F333F9DE6484, 0x1FE0}},  // the smallest denormal
      {{0, 0x8000}, {0, 0x8000}},                                    // -0 stays -0
      {{0x8000000000000000, 0x7FFF}, {0x8000000000000000, 0x7FFF}},  // infinity
  };
  for (const auto& c : cases) {
    const Extended got = Sqrt(c.Value);
    EXPECT_TRUE(SameBits(got, c.Root))
        << std::hex << c.Value.Significand << "/" << c.Value.SignExponent << ": got "
        << got.Significand << "/" << got.SignExponent;
  }
  EXPECT_TRUE(IsNaN(Sqrt(ExtendedFromInt(-1))));
  EXPECT_TRUE(IsNaN(Sqrt({0x8000000000000000, 0xFFFF})));  // -infinity
}

TEST(ExtendedTest, DoublesAndIntegersConvertExactly) {
  const double doubles[] = {0.0,
                            -0.0,
                            1.0,
                            -2.5,
                            0.1,
                            1e308,
                            -1e-308,
                            4.9e-324,
                            2.2250738585072009e-308,
                            std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::infinity()};
  for (double d : doubles) EXPECT_EQ(Bits(ExtendedToDouble(ExtendedFromDouble(d))), Bits(d)) << d;
  const int64_t integers[] = {0, 1, -1, 10, 32767, -32768, INT64_MAX, INT64_MIN + 1, INT64_MIN};
  for (int64_t n : integers) EXPECT_EQ(ExtendedToInt(ExtendedFromInt(n)), n);
  EXPECT_TRUE(SameBits(ExtendedFromInt(INT64_MAX), Extended{0xFFFFFFFFFFFFFFFE, 0x403D}));
  EXPECT_TRUE(SameBits(ExtendedFromInt(INT64_MIN), Extended{0x8000000000000000, 0xC03E}));
  EXPECT_TRUE(SameBits(ExtendedFromInt(-10), Extended{0xA000000000000000, 0xC002}));
  EXPECT_EQ(ExtendedToInt(ExtendedFromDouble(-31630.75)), -31630);  // toward zero
  EXPECT_TRUE(IsNaN(ExtendedFromDouble(std::numeric_limits<double>::quiet_NaN())));
}

TEST(ExtendedTest, ComparisonsOrderEveryKindOfValue) {
  const Extended zero{}, negativeZero = -zero, one = ExtendedFromInt(1);
  const Extended denormal{1, 0}, largest{~uint64_t{0}, 0x7FFE};
  const Extended infinity = ExtendedFromDouble(std::numeric_limits<double>::infinity());
  const Extended nan = zero / zero;
  EXPECT_TRUE(zero == negativeZero);
  EXPECT_FALSE(zero < negativeZero);
  EXPECT_TRUE(-one < negativeZero && negativeZero < denormal && denormal < one);
  EXPECT_TRUE(one < largest && largest < infinity && -infinity < -largest);
  EXPECT_TRUE(-largest < -one && -one < -denormal);
  EXPECT_FALSE(nan == nan);
  EXPECT_FALSE(nan < one || one < nan || nan <= nan || nan >= nan);
  EXPECT_TRUE(nan != nan);
  EXPECT_TRUE(IsNaN(infinity - infinity) && IsNaN(zero * infinity) && IsNaN(infinity / infinity));
}

TEST(ExtendedTest, PowersOfTenAreRoundedOnceFromTheExactInteger) {
  const std::vector<Extended> powers = PowersOfTen(28, 176);
  const struct {
    std::size_t K;
    Extended Expected;
  } cases[] = {
      {1, {0x813F3978F8940984, 0x405C}},    // 1e28
      {11, {0x8E679C2F5E44FF8F, 0x43FE}},   // 1e308
      {175, {0xAE9204275937A4C1, 0x7F94}},  // 1e4900
  };
  for (const auto& c : cases) EXPECT_TRUE(SameBits(powers[c.K], c.Expected)) << c.K;
  const std::vector<Extended> small = PowersOfTen(1, 28);
  EXPECT_TRUE(SameBits(small[27], Extended{0xCECB8F27F4200F3A, 0x4058}));  // 1e27, exact
  EXPECT_EQ(ExtendedToInt(small[18]), 1000000000000000000);
  EXPECT_FALSE(IsFinite(PowersOfTen(4933, 2)[1]));
}

#ifdef MATRIX_PLANE_X87_ORACLE
// Operands of every kind: all exponents, the two ends of the range, denormals, significands with
// long runs of zeros (so that exact results and ties turn up), and pairs of nearby exponents.
Extended Draw(std::mt19937_64& random) {
  const uint64_t r = random();
  Extended e{random(), 0};
  int exponent = static_cast<int>((r >> 8) % 32767);
  switch (r % 8) {
    case 0:
      exponent = static_cast<int>((r >> 8) % 70);
      break;
    case 1:
      exponent = 32766 - static_cast<int>((r >> 8) % 70);
      break;
    case 2:
      exponent = 16383 + static_cast<int>((r >> 8) % 130) - 65;
      break;
    case 3:
      exponent = 0;
      break;
    case 4:
      e.Significand &= ~((uint64_t{1} << ((r >> 20) % 64)) - 1);
      break;
    default:
      break;
  }
  e.SignExponent = static_cast<uint16_t>(exponent | ((r >> 40 & 1) != 0 ? 0x8000 : 0));
  return WithIntegerBit(e);
}

bool SameAsHardware(long double want, Extended got) {
  if (want != want) return IsNaN(got);
  return SameBits(ToExtended(want), got);
}

TEST(ExtendedTest, EveryOperationEqualsTheX87UnitBitForBit) {
  volatile long double one = 1, lastBit = 0x1p-63L;
  if (one + lastBit == one)  // valgrind, for one, carries out long doubles in 53 bits
    GTEST_SKIP() << "long double is not computed in the 80-bit format here: no oracle";
  std::mt19937_64 random(80);
  for (int i = 0; i < 300000; ++i) {
    const Extended a = Draw(random);
    Extended b = Draw(random);
    if (i % 3 == 0) {  // exponents close together: cancellation, carries, ties
      int exponent = (a.SignExponent & 0x7FFF) + static_cast<int>(random() % 140) - 70;
      exponent = std::clamp(exponent, 0, 32766);
      b.SignExponent = static_cast<uint16_t>(exponent | (random() % 2 != 0 ? 0x8000 : 0));
      b = WithIntegerBit(b);
    }
    const volatile long double x = FromExtended(a), y = FromExtended(b);
    ASSERT_TRUE(SameAsHardware(x + y, a + b)) << FromExtended(a) << " + " << FromExtended(b);
    ASSERT_TRUE(SameAsHardware(x - y, a - b)) << FromExtended(a) << " - " << FromExtended(b);
    ASSERT_TRUE(SameAsHardware(x * y, a * b)) << FromExtended(a) << " * " << FromExtended(b);
    ASSERT_TRUE(SameAsHardware(x / y, a / b)) << FromExtended(a) << " / " << FromExtended(b);
    ASSERT_TRUE(SameAsHardware(std::rint(x), RoundToInteger(a))) << FromExtended(a);
    ASSERT_TRUE(SameAsHardware(std::sqrt(x), Sqrt(a))) << "sqrt " << FromExtended(a);
    ASSERT_EQ(x < y, a < b);
    ASSERT_EQ(x == y, a == b);
    const double d = static_cast<double>(x);
    if (d == d) {
      ASSERT_EQ(Bits(ExtendedToDouble(a)), Bits(d)) << FromExtended(a);
    }
    const double g = std::bit_cast<double>(random());
    if (g == g) {
      ASSERT_TRUE(SameAsHardware(static_cast<long double>(g), ExtendedFromDouble(g)));
    }
  }
}
#endif

}  // namespace
