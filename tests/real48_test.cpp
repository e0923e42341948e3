/*
 * Pins down how 6-byte reals are laid out, rounded and limited. Values go in through R and come
 * back through V, both by way of the extended format, while FromBytes sets raw patterns. Layouts,
 * ties and range limits are compared with fixed values; quotients and random operands are compared
 * with the integer-ratio arithmetic in real48_reference.h. Comparisons are exact, without a
 * tolerance, and some inputs need 60 significant bits, so a long double no wider than a double
 * would not do.
 */
#include "numeric/real48.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "long_double.h"
#include "real48_reference.h"

namespace {

using Bytes = std::array<uint8_t, 6>;

// Skips the conversion, so a test can hold patterns that R does not give, such as a zero exponent
// with other bytes set.
Real48 FromBytes(Bytes bytes) {
  Real48 r;
  r.Bytes = bytes;
  return r;
}

// Rounds to 40 significant bits. Operands for an arithmetic check should fit in those, or this
// rounding mixes with the one being tested.
Real48 R(long double x) {
  return Real48FromExtended(ToExtended(x));
}
// Widening loses nothing, so equality on the result is an exact check. It can't tell the bytes of
// different zeros apart, though.
long double V(Real48 x) {
  return FromExtended(Real48ToExtended(x));
}
long double Pow2(int e) {
  return std::ldexp(1.0L, e);
}

// From 2^39 up to 2^40 a 40-bit significand counts whole units, so adding 0.5 there lands exactly
// on a tie.
constexpr long double Two39 = 549755813888.0L;   // 2^39
constexpr long double Two40 = 1099511627776.0L;  // 2^40
// Exponent byte 255 stands for 2^(255 - 129) = 2^126, and a full fraction makes the value 2^127 -
// 2^87. The sign is the top bit of the last byte.
constexpr Bytes LargestPositive{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
constexpr Bytes LargestNegative{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

TEST(Real48Test, LayoutOfKnownValues) {
  struct Case {
    long double Value;
    Bytes Expected;
  };
  // Byte 0 is the exponent plus 129, and the leading 1 of the significand is not stored. 86400 =
  // 1.318359375 * 2^16 gives 129 + 16 = 0x91; the fraction times 128 is 40.75, so the last byte is
  // 0x28 and the remaining 0.75 * 256 = 0xC0 goes into the byte before it.
  const Case cases[] = {
      {1.0L, {0x81, 0, 0, 0, 0, 0}},
      {-1.5L, {0x81, 0, 0, 0, 0, 0xC0}},
      {0.5L, {0x80, 0, 0, 0, 0, 0}},
      {-2.0L, {0x82, 0, 0, 0, 0, 0x80}},
      {3600.0L, {0x8C, 0, 0, 0, 0, 0x61}},  // 1.7578125 * 2^11
      {86400.0L, {0x91, 0, 0, 0, 0xC0, 0x28}},
      {Two40 - 1, {0xA8, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},  // every fraction bit set
      {1.0L + Pow2(-39), {0x81, 0x01, 0, 0, 0, 0}},       // lowest fraction bit in byte 1
      {Pow2(-128), {0x01, 0, 0, 0, 0, 0}},                // the smallest non-zero magnitude
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<double>(c.Value)));
    EXPECT_EQ(R(c.Value).Bytes, c.Expected);
    EXPECT_EQ(V(FromBytes(c.Expected)), c.Value);
  }
  EXPECT_EQ(Real48FromInt(86400).Bytes, (Bytes{0x91, 0, 0, 0, 0xC0, 0x28}));
}

TEST(Real48Test, ZeroExponentIsZeroWhateverTheOtherBytes) {
  // Only byte 0 decides that a value is zero, so the sign bit and fraction set here must not leak
  // into any result.
  const Real48 junkZero = FromBytes({0x00, 0xFF, 0x12, 0x34, 0x56, 0xFF});
  EXPECT_EQ(V(junkZero), 0.0L);
  EXPECT_EQ(V(Real48Add(junkZero, R(1.0L))), 1.0L);
  EXPECT_EQ(V(Real48Sub(junkZero, R(1.0L))), -1.0L);
  EXPECT_EQ(V(Real48Mul(junkZero, R(5.0L))), 0.0L);
  EXPECT_EQ(V(Real48Div(junkZero, R(5.0L))), 0.0L);
  // Zeros the arithmetic produces are all-zero bytes, with no stray sign.
  EXPECT_EQ(Real48Sub(R(-7.25L), R(-7.25L)).Bytes, Bytes{});
  // Bytes are compared because -0.0 equals 0.0 as a long double, and V would hide a stray sign.
  EXPECT_EQ(Real48Mul(R(-3.0L), junkZero).Bytes, Bytes{});
  EXPECT_EQ(Real48FromInt(0).Bytes, Bytes{});
  EXPECT_EQ(R(-0.0L).Bytes, Bytes{});
}

// Every count of hundredths in a day converts exactly (from long doubles, a sample of them).
TEST(Real48Test, IntegersUpToADayOfHundredthsAreExact) {
  // A plain if keeps 8,640,001 rounds quick, and FAIL returns at the first inexact count.
  for (int64_t n = 0; n <= 86400 * 100; ++n) {
    const Real48 viaInt = Real48FromInt(n);
    if (V(viaInt) != static_cast<long double>(n) ||
        (n % 16 == 0 && R(static_cast<long double>(n)).Bytes != viaInt.Bytes) ||
        V(Real48FromInt(-n)) != -static_cast<long double>(n)) {
      FAIL() << "inexact at " << n;
    }
  }
  // The smallest and the largest 40-bit integer and one in between: up to this size no integer
  // needs rounding.
  for (int64_t n : {int64_t{1} << 39, (int64_t{1} << 40) - 1, int64_t{987654321098}}) {
    EXPECT_EQ(V(Real48FromInt(n)), static_cast<long double>(n));
    EXPECT_EQ(V(Real48FromInt(-n)), -static_cast<long double>(n));
  }
}

// Results exactly halfway between two 40-bit significands go away from zero; ties-to-even or
// truncation would give the other neighbour in each of these.
TEST(Real48Test, HalvesRoundAwayFromZero) {
  struct Case {
    const char* What;
    Real48 Result;
    long double Expected;
  };
  const Real48 half = R(0.5L);
  // Above 2^40 neighbours are 2 apart, so 2^40 + 5 lies midway between + 4 and + 6 and must become
  // + 6, where ties-to-even would pick + 4. Likewise 3 * (2^39 + 3) = 3 * 2^39 + 9 goes to + 10.
  // Each negative case must mirror its positive one.
  const std::vector<Case> cases = {
      {"int 2^40+1", Real48FromInt((int64_t{1} << 40) + 1), Two40 + 2},
      {"int -(2^40+1)", Real48FromInt(-((int64_t{1} << 40) + 1)), -(Two40 + 2)},
      {"int 2^40+5", Real48FromInt((int64_t{1} << 40) + 5), Two40 + 6},
      {"int -(2^40+5)", Real48FromInt(-((int64_t{1} << 40) + 5)), -(Two40 + 6)},
      {"ext 2^39+0.5", R(Two39 + 0.5L), Two39 + 1},
      {"ext -(2^39+0.5)", R(-(Two39 + 0.5L)), -(Two39 + 1)},
      {"ext 1+2^-40", R(1.0L + Pow2(-40)), 1.0L + Pow2(-39)},
      {"ext -(1+2^-40)", R(-(1.0L + Pow2(-40))), -(1.0L + Pow2(-39))},
      {"add 2^39+0.5", Real48Add(R(Two39), half), Two39 + 1},
      {"add -2^39-0.5", Real48Add(R(-Two39), R(-0.5L)), -(Two39 + 1)},
      {"add (2^40-2)+0.5", Real48Add(R(Two40 - 2), half), Two40 - 1},
      {"sub 2^40-1.5", Real48Sub(R(Two40), R(1.5L)), Two40 - 1},
      {"sub -2^40+1.5", Real48Sub(R(1.5L), R(Two40)), -(Two40 - 1)},
      {"sub 2^39-(-0.5)", Real48Sub(R(Two39), R(-0.5L)), Two39 + 1},
      {"mul 3(2^39+3)", Real48Mul(R(Two39 + 3), R(3.0L)), 3 * Two39 + 10},
      {"mul -3(2^39+3)", Real48Mul(R(Two39 + 3), R(-3.0L)), -(3 * Two39 + 10)},
  };
  for (const Case& c : cases) EXPECT_EQ(V(c.Result), c.Expected) << c.What;
}

TEST(Real48Test, JustBelowHalfRoundsDown) {
  // The deciding bit lies 19 places below the half, so an implementation that drops low bits too
  // early would take these for ties or miss the difference.
  EXPECT_EQ(V(R(Two39 + 0.5L - Pow2(-20))), Two39);
  EXPECT_EQ(V(R(-(Two39 + 0.5L - Pow2(-20)))), -Two39);
  EXPECT_EQ(V(R(Two39 + 0.5L + Pow2(-20))), Two39 + 1);
}

TEST(Real48Test, DivisionMatchesExactRounding) {
  struct Case {
    long double A, B;
  };
  // The operands fit in 40 bits, so the quotient is rounded just once. Two40 - 1 has every
  // significand bit set, as divisor and as dividend.
  const Case cases[] = {{1, 3},  {2, 3},     {-1, 3},    {1, -3},        {99, 100},     {4, 100},
                        {1, 10}, {355, 113}, {86399, 7}, {1, Two40 - 1}, {Two40 - 1, 3}};
  for (const Case& c : cases) {
    const long double expected = reference::Div(c.A, c.B);
    EXPECT_EQ(V(Real48Div(R(c.A), R(c.B))), expected)
        << static_cast<double>(c.A) << " / " << static_cast<double>(c.B);
  }
  // 1/3 worked by hand: round(2^41 / 3) = 733007751851 at 2^-41.
  EXPECT_EQ(V(Real48Div(R(1), R(3))), std::ldexp(733007751851.0L, -41));
  // Every hundredths fraction the stopwatch forms.
  for (int h = 0; h < 100; ++h) {
    EXPECT_EQ(V(Real48Div(Real48FromInt(h), Real48FromInt(100))), reference::Div(h, 100)) << h;
  }
}

// Random operands of every sign and a spread of magnitudes against the exact reference.
TEST(Real48Test, ArithmeticMatchesExactRounding) {
  // A fixed seed repeats the same operands in every run, so a failure can be reproduced.
  std::mt19937_64 random(48);
  std::uniform_int_distribution<uint64_t> significand(uint64_t{1} << 39, (uint64_t{1} << 40) - 1);
  // Bounded for the reference's sake: the smallest operands have a denominator of at most 2^59, so
  // the product of two is at most 2^118 and fits its 128-bit integers.
  std::uniform_int_distribution<int> exponent(-20, 20);
  auto draw = [&] {
    // Low significand bits often zero, so that exact and tied sums turn up too.
    uint64_t m = significand(random);
    // Clears between 0 and 39 low bits. The top bit, 2^39, always survives, so an operand is never
    // zero and the division below has a valid divisor.
    if (random() % 2 != 0) m &= ~((uint64_t{1} << (random() % 40)) - 1);
    const long double x = std::ldexp(static_cast<long double>(m), exponent(random) - 39);
    return random() % 2 != 0 ? -x : x;
  };
  for (int i = 0; i < 20000; ++i) {
    const long double a = draw();
    const long double b = draw();
    const Real48 x = R(a);
    const Real48 y = R(b);
    // Checked first, so that a later mismatch comes from the arithmetic and not from converting
    // the operand.
    ASSERT_EQ(V(x), a);
    ASSERT_EQ(V(Real48Add(x, y)), reference::Add(a, b))
        << static_cast<double>(a) << " + " << static_cast<double>(b);
    ASSERT_EQ(V(Real48Sub(x, y)), reference::Sub(a, b))
        << static_cast<double>(a) << " - " << static_cast<double>(b);
    ASSERT_EQ(V(Real48Mul(x, y)), reference::Mul(a, b))
        << static_cast<double>(a) << " * " << static_cast<double>(b);
    ASSERT_EQ(V(Real48Div(x, y)), reference::Div(a, b))
        << static_cast<double>(a) << " / " << static_cast<double>(b);
  }
}

TEST(Real48Test, FarSmallerAddendLeavesTheLargerOne) {
  // Neighbours of 2^60 are at least 2^20 apart, so 2^-10 is far below half a step and must not
  // move the result.
  EXPECT_EQ(V(Real48Add(R(Pow2(60)), R(Pow2(-10)))), Pow2(60));
  EXPECT_EQ(V(Real48Sub(R(Pow2(60)), R(Pow2(-10)))), Pow2(60));
  EXPECT_EQ(V(Real48Sub(R(-Pow2(-10)), R(Pow2(60)))), -Pow2(60));
  // The exponents differ by 200. Shifting a 64-bit word by that much is undefined in C++, so
  // aligning the operands needs a limit.
  EXPECT_EQ(V(Real48Add(R(Pow2(-100)), R(-Pow2(100)))), -Pow2(100));
}

TEST(Real48Test, ResultsBelowTwoToMinus128BecomeZero) {
  const long double tiny = Pow2(-128);
  EXPECT_EQ(V(R(tiny)), tiny);
  EXPECT_EQ(V(R(-tiny)), -tiny);
  // 2^-129 would need exponent byte 0, which already means zero. Negative values that vanish must
  // lose their sign as well.
  EXPECT_EQ(R(Pow2(-129)).Bytes, Bytes{});
  EXPECT_EQ(R(-Pow2(-129) * 1.75L).Bytes, Bytes{});
  EXPECT_EQ(R(Pow2(-16000)).Bytes, Bytes{});
  EXPECT_EQ(R(std::numeric_limits<long double>::denorm_min()).Bytes, Bytes{});
  EXPECT_EQ(V(Real48Mul(R(Pow2(-64)), R(Pow2(-64)))), tiny);
  EXPECT_EQ(Real48Mul(R(Pow2(-64)), R(-Pow2(-65))).Bytes, Bytes{});
  EXPECT_EQ(Real48Div(R(Pow2(-100)), R(Pow2(29))).Bytes, Bytes{});
  // Both operands are representable, but their difference is 2^-129, so the limit applies to
  // results of subtraction too.
  EXPECT_EQ(Real48Sub(R(1.5L * tiny), R(tiny)).Bytes, Bytes{});
  EXPECT_EQ(Real48Add(R(-1.5L * tiny), R(tiny)).Bytes, Bytes{});
  // Judged after rounding: the tie just below 2^-128 rounds up to it and stays.
  EXPECT_EQ(V(R(tiny - Pow2(-169))), tiny);
  // Just below 2^-128 the rounding step is 2^-168. The tie above, half a step down, rounds up to
  // 2^-128; this value is nearest to a full step down, stays below the limit and becomes zero.
  EXPECT_EQ(R(tiny - Pow2(-168) - Pow2(-180)).Bytes, Bytes{});
}

TEST(Real48Test, OverflowSaturates) {
  EXPECT_EQ(V(R(Pow2(127) - Pow2(87))), Pow2(127) - Pow2(87));  // the largest value, exact
  EXPECT_EQ(V(FromBytes(LargestPositive)), Pow2(127) - Pow2(87));
  EXPECT_EQ(Real48Mul(R(Pow2(100)), R(Pow2(100))).Bytes, LargestPositive);
  EXPECT_EQ(Real48Mul(R(Pow2(100)), R(-Pow2(100))).Bytes, LargestNegative);
  EXPECT_EQ(R(Pow2(127)).Bytes, LargestPositive);
  EXPECT_EQ(R(Pow2(127) - Pow2(86)).Bytes, LargestPositive);  // rounds up past the largest
  EXPECT_EQ(R(-std::numeric_limits<long double>::infinity()).Bytes, LargestNegative);
  EXPECT_EQ(Real48Add(FromBytes(LargestPositive), FromBytes(LargestPositive)).Bytes,
            LargestPositive);
  // Division by zero gives the largest magnitude with the dividend's sign, the same as an
  // overflow.
  EXPECT_EQ(Real48Div(R(-1.0L), R(0.0L)).Bytes, LargestNegative);
  // There is no pattern for NaN; it converts to zero.
  EXPECT_EQ(R(std::numeric_limits<long double>::quiet_NaN()).Bytes, Bytes{});
}

// Any byte pattern with a non-zero exponent reads back as its defining formula, and converting
// that value back gives the same bytes.
TEST(Real48Test, ExtendedConversionIsExact) {
  std::mt19937_64 random(6);
  for (int i = 0; i < 20000; ++i) {
    Bytes b{};
    for (auto& byte : b) byte = static_cast<uint8_t>(random());
    // Exponent 0 would read as zero whatever the rest holds, and the random bytes would not come
    // back.
    if (b[0] == 0) b[0] = 1;
    uint64_t fraction = 0;
    // Byte 1 is the least significant, so the loop runs from byte 5 down. The mask then removes
    // bit 39, which is the sign and not part of the fraction.
    for (int j = 5; j >= 1; --j) fraction = (fraction << 8) | b[static_cast<std::size_t>(j)];
    fraction &= (uint64_t{1} << 39) - 1;
    const long double magnitude =
        std::ldexp(1.0L + std::ldexp(static_cast<long double>(fraction), -39), b[0] - 129);
    const long double expected = (b[5] & 0x80) != 0 ? -magnitude : magnitude;
    ASSERT_EQ(V(FromBytes(b)), expected);
    // The value has at most 40 significant bits, so nothing is rounded on the way back and all six
    // bytes must match.
    ASSERT_EQ(R(expected).Bytes, b);
  }
}

}  // namespace
