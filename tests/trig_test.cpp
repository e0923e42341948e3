// Cosine and sine: a table that every processor must reproduce, and (with MPFR) the correctly
// rounded values over every angle of the trace and far more.
#include "numeric/trig.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "numeric/extended.h"

#ifdef MATRIX_PLANE_HAVE_MPFR
#include <mpfr.h>
#endif

namespace {

uint64_t Bits(double d) {
  uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

// The angles of the trace: theta = 0.01 + theta, each sum rounded to double from the 80-bit one.
std::vector<double> TraceAngles() {
  std::vector<double> angles;
  const Extended step = ExtendedFromInt(1) / ExtendedFromInt(100);
  for (double theta = 0; angles.size() < 629;
       theta = ExtendedToDouble(step + ExtendedFromDouble(theta)))
    angles.push_back(theta);
  return angles;
}

// Correctly rounded values (from MPFR); the last is the double closest to a multiple of pi/2.
const struct {
  double X, Cos, Sin;
} Cases[] = {
    {0x1.47ae147ae147bp-7, 0x1.fff9724ad97aap-1, 0x1.47acae915e807p-7},
    {0x1.91eb851eb851fp+0, 0x1.a181296fadbfbp-11, 0x1.fffff55c67bb1p-1},
    {0x1.91eb851eb851fp+1, -0x1.ffffd5719f5d7p-1, 0x1.a18120c2c1274p-10},
    {0x1.2d70a3d70a3d7p+2, -0x1.3920cdb9e96d1p-9, -0x1.ffffa03fa83acp-1},
    {0x1.91eb851eb851fp+2, 0x1.ffff55c68488ep-1, -0x1.a180fe0f0fda7p-9},
    {0x1.921fb54442d18p-1, 0x1.6a09e667f3bcdp-1, 0x1.6a09e667f3bccp-1},
    {0x1.ad7f29abcaf48p-24, 0x1.fffffffffffd3p-1, 0x1.ad7f29abcaf3bp-24},
    {-0x1.4p+1, -0x1.9a2f7ef858b7dp-1, -0x1.326af0dcfcab1p-1},
    {0x1.0f0cf064dd592p+73, 0x1.0be2cef01c8f4p-1, -0x1.b453ab76bf397p-1},
    {0x1p+1000, 0x1.f9785160c8815p-1, -0x1.460b8ae1c886ep-3},
    {0x1.fffffffffffffp+1023, -0x1.fffe62ecfab75p-1, 0x1.452fc98b34e97p-8},
    {0x1.63p+8, -0x1.fffffffc18e4cp-1, -0x1.f9bd0307d1de3p-16},
    {0x1.9639p+16, 0x1.fffffffe6da77p-1, -0x1.40efdf1eb8de7p-16},
    {0x1.6ac5b262ca1ffp+849, -0x1.14ae72e6ba22fp-61, 0x1p+0},
};

TEST(TrigTest, KnownAnglesGiveTheCorrectlyRoundedDoubles) {
  for (const auto& c : Cases) {
    double cosine, sine;
    CosSin(c.X, cosine, sine);
    EXPECT_EQ(Bits(cosine), Bits(c.Cos)) << std::hexfloat << c.X;
    EXPECT_EQ(Bits(sine), Bits(c.Sin)) << std::hexfloat << c.X;
  }
}

// All 1,258 doubles of the trace, summed up in one number that every processor must give (they are
// also those that x86-64's 80-bit cosine and sine gave, rounded to double).
TEST(TrigTest, TheTraceGivesTheSameDoublesEverywhere) {
  uint64_t hash = 14695981039346656037u;  // FNV-1a over the bits of every cos and sin
  for (double theta : TraceAngles()) {
    double cosine, sine;
    CosSin(theta, cosine, sine);
    for (uint64_t bits : {Bits(cosine), Bits(sine)}) {
      for (int i = 0; i < 8; ++i) hash = (hash ^ (bits >> (8 * i) & 0xFF)) * 1099511628211u;
    }
  }
  EXPECT_EQ(hash, 2036397229232002810u);
}

TEST(TrigTest, TinyAnglesZerosAndNonFiniteValues) {
  double cosine, sine;
  for (double x : {0.0, -0.0, 1e-300, -4.9e-324, 0x1p-28, -0x1.fffffffffffffp-28}) {
    CosSin(x, cosine, sine);
    EXPECT_EQ(cosine, 1.0) << x;
    EXPECT_EQ(Bits(sine), Bits(x)) << x;  // the sign of zero too
  }
  for (double x :
       {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN()}) {
    CosSin(x, cosine, sine);
    EXPECT_TRUE(std::isnan(cosine) && std::isnan(sine)) << x;
  }
  CosSin(-0x1.921fb54442d18p-1, cosine, sine);  // odd and even
  EXPECT_EQ(cosine, 0x1.6a09e667f3bcdp-1);
  EXPECT_EQ(sine, -0x1.6a09e667f3bccp-1);
}

#ifdef MATRIX_PLANE_HAVE_MPFR
double Reference(double x, bool sine) {
  mpfr_t m;
  mpfr_init2(m, 53);
  mpfr_set_d(m, x, MPFR_RNDN);
  if (sine) {
    mpfr_sin(m, m, MPFR_RNDN);
  } else {
    mpfr_cos(m, m, MPFR_RNDN);
  }
  const double d = mpfr_get_d(m, MPFR_RNDN);
  mpfr_clear(m);
  return d;
}

void ExpectCorrectlyRounded(double x) {
  double cosine, sine;
  CosSin(x, cosine, sine);
  ASSERT_EQ(Bits(cosine), Bits(Reference(x, false))) << std::hexfloat << x;
  ASSERT_EQ(Bits(sine), Bits(Reference(x, true))) << std::hexfloat << x;
}

TEST(TrigTest, CorrectlyRoundedOverTheTraceAndFarBeyond) {
  const uint64_t uncertainBefore = UncertainRoundings();
  for (double theta : TraceAngles()) ExpectCorrectlyRounded(theta);
  // Every hundredth and thousandth up to 100 radians, the neighbours of multiples of pi/2, random
  // angles in [-8, 8], and random doubles of every size.
  for (int i = 0; i <= 100000; ++i) ExpectCorrectlyRounded(i / 1000.0);
  for (int k = 1; k <= 2000; ++k) {
    double x = k * 1.5707963267948966;
    for (int step = 0; step < 8; ++step, x = std::nextafter(x, 0.0)) ExpectCorrectlyRounded(x);
  }
  std::mt19937_64 random(629);
  std::uniform_real_distribution<double> angle(-8, 8);
  for (int i = 0; i < 100000; ++i) ExpectCorrectlyRounded(angle(random));
  for (int i = 0; i < 100000; ++i) {
    const double x = std::bit_cast<double>(random());
    if (std::isfinite(x)) ExpectCorrectlyRounded(x);
  }
  EXPECT_EQ(UncertainRoundings(), uncertainBefore);
}
#endif

}  // namespace
