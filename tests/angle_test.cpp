// Angles in degrees: exact on the axes and diagonals, the range (-180, 180] with signed zeros, and
// within a few units of the 64-bit significand of the true angle (long double's atan2 is the
// reference where it is the 80-bit format; elsewhere the double one, to its precision).
#include "numeric/angle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "long_double.h"

namespace {

Extended X(double v) {
  return ExtendedFromDouble(v);
}

double Degrees(double y, double x) {
  return ExtendedToDouble(AngleInDegrees(X(y), X(x)));
}

TEST(AngleTest, AxesDiagonalsAndSignedZeros) {
  const struct {
    double Y, X, Degrees;
  } cases[] = {
      {0, 0, 0},       {0, 1, 0},       {-0.0, 1, 0},           {0, -1, 180},
      {-0.0, -1, 180}, {1, 0, 90},      {1, -0.0, 90},          {-1, 0, -90},
      {1, 1, 45},      {3, -3, 135},    {-2, -2, -135},         {-1e300, 1e300, -45},
      {1e-310, 0, 90}, {-0.0, -0.0, 0}, {5e-324, -5e-324, 135},
  };
  for (const auto& c : cases) {
    const double got = Degrees(c.Y, c.X);
    EXPECT_EQ(got, c.Degrees) << c.Y << ", " << c.X;
    EXPECT_FALSE(std::signbit(got) && got == 0) << c.Y << ", " << c.X;
  }
}

TEST(AngleTest, KnownAngles) {
  // atan(1/2) = 26.565051177077989351572193720453...; atan(sqrt 3) = 60.
  EXPECT_NEAR(Degrees(1, 2), 26.565051177077989, 1e-13);
  EXPECT_NEAR(Degrees(std::sqrt(3.0), 1), 60, 1e-13);
  EXPECT_NEAR(Degrees(1, std::sqrt(3.0)), 30, 1e-13);
  EXPECT_NEAR(Degrees(-1, -2), -180 + 26.565051177077989, 1e-13);
  // Just either side of tan 15 degrees, where the reduction starts.
  const double tan15 = 2 - std::sqrt(3.0);
  EXPECT_NEAR(Degrees(std::nextafter(tan15, 0.0), 1), 15, 1e-13);
  EXPECT_NEAR(Degrees(std::nextafter(tan15, 1.0), 1), 15, 1e-13);
}

TEST(AngleTest, CloseToTheTrueAngleEverywhere) {
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> coordinate(-1, 1);
  const long double degreesPerRadian = 180 / 3.14159265358979323846264338327950288L;
  for (int i = 0; i < 100000; ++i) {
    const double y = std::ldexp(coordinate(random), static_cast<int>(random() % 40) - 20);
    const double x = std::ldexp(coordinate(random), static_cast<int>(random() % 40) - 20);
    const Extended got = AngleInDegrees(X(y), X(x));
    ASSERT_TRUE(got <= ExtendedFromInt(180) && ExtendedFromInt(-180) < got) << y << ", " << x;
#ifdef MATRIX_PLANE_X87_ORACLE
    if (LongDoubleKeepsAllBits()) {
      const long double want = std::atan2(static_cast<long double>(y), x) * degreesPerRadian;
      ASSERT_NEAR(static_cast<double>(FromExtended(got) - want), 0.0,
                  static_cast<double>(std::fabs(want) * 0x1p-60L + 0x1p-70L))
          << y << ", " << x;
      continue;
    }
#endif
    const double want = std::atan2(y, x) * static_cast<double>(degreesPerRadian);
    ASSERT_NEAR(ExtendedToDouble(got), want, std::fabs(want) * 1e-14 + 1e-300) << y << ", " << x;
  }
}

}  // namespace
