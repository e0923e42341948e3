// Exact decimal digits and %.Ng-style numbers, against glibc's printf (which prints the exact
// binary value and rounds it once, ties to even) on many doubles and, where long double is the
// 80-bit format, on values of the extended format.
#include "numeric/decimal.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "long_double.h"

namespace {

std::string Printf(double value, int significant) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*g", significant, value);
  return text;
}

TEST(DecimalTest, ExactDigitsOfBinaryValues) {
  const struct {
    uint64_t Significand;
    int64_t Exponent;
    const char* Digits;
    int64_t DecimalExponent;
  } cases[] = {
      {0, 0, "0", 0},
      {0, -5, "0", -5},
      {1, 0, "1", 0},
      {1, 64, "18446744073709551616", 0},
      {~uint64_t{0}, 0, "18446744073709551615", 0},
      {3, -1, "15", -1},
      {1, -3, "125", -3},
      // 0.1 as a double: 0x1.999999999999ap-4.
      {0x1999999999999A, -56, "10000000000000000555111512312578270211815834045410156250", -56},
      {1, 100, "1267650600228229401496703205376", 0},
  };
  for (const auto& c : cases) {
    const Decimal d = ExactDecimal(c.Significand, c.Exponent);
    EXPECT_EQ(d.Digits, c.Digits) << c.Significand << " * 2^" << c.Exponent;
    EXPECT_EQ(d.Exponent, c.DecimalExponent) << c.Significand << " * 2^" << c.Exponent;
  }
  // The smallest denormal, 2^-1074: 751 significant digits, 4940656458412465441765687928682...
  const Decimal tiny = ExactDecimal(1, -1074);
  EXPECT_EQ(tiny.Digits.size(), 751u);
  EXPECT_EQ(tiny.Digits.substr(0, 20), "49406564584124654417");
  EXPECT_EQ(tiny.Digits.back(), '5');
}

TEST(DecimalTest, RoundingOnTheDigits) {
  const struct {
    const char* Digits;
    std::size_t Keep;
    Ties How;
    const char* Rounded;
    bool Longer;
  } cases[] = {
      {"1234", 2, Ties::ToEven, "1200", false},
      {"1250", 2, Ties::ToEven, "1200", false},  // a tie: to the even 2
      {"1350", 2, Ties::ToEven, "1400", false},
      {"1250", 2, Ties::Up, "1300", false},
      {"12501", 2, Ties::ToEven, "13000", false},  // above the tie
      {"1249999", 2, Ties::Up, "1200000", false},
      {"9950", 2, Ties::ToEven, "10000", true},  // the carry runs out of the top
      {"9960", 3, Ties::Up, "9960", false},
      {"995", 2, Ties::Up, "1000", true},
      {"12", 5, Ties::ToEven, "12", false},  // nothing to drop
  };
  for (const auto& c : cases) {
    std::string digits = c.Digits;
    EXPECT_EQ(RoundDigits(digits, c.Keep, c.How), c.Longer) << c.Digits;
    EXPECT_EQ(digits, c.Rounded) << c.Digits << " to " << c.Keep;
  }
}

TEST(DecimalTest, NumbersAsPrintfWritesThem) {
  const struct {
    double Value;
    const char* Text;
  } cases[] = {
      {0.0, "0"},
      {-0.0, "-0"},
      {1.0, "1"},
      {-2.5, "-2.5"},
      {0.5, "0.5"},
      {100.0, "100"},
      {1000.0, "1e+03"},
      {1234.5, "1.23e+03"},
      {0.0001, "0.0001"},
      {0.00001, "1e-05"},
      {0.000123456, "0.000123"},
      {1.125, "1.12"},
      {1.375, "1.38"},  // exact ties: to even
      {99.95, "100"},
      {999.5, "1e+03"},
      {9.995, "9.99"},  // 9.995 is held below the tie
      {1e300, "1e+300"},
      {-1e-300, "-1e-300"},
      {5e-324, "4.94e-324"},
      {std::numeric_limits<double>::max(), "1.8e+308"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatSignificant(c.Value, 3), c.Text) << c.Value;
  EXPECT_EQ(FormatSignificant(std::numeric_limits<double>::quiet_NaN(), 3), "nan");
}

// Random bit patterns reach every exponent; random decimals of few digits land on and near the
// places where the rounding decides (ties and carries).
TEST(DecimalTest, AgreesWithGlibcOnManyDoubles) {
  std::mt19937_64 random(3);
  std::uniform_int_distribution<int> precision(1, 17);
  for (int i = 0; i < 200000; ++i) {
    double value = 0;
    if (i % 2 == 0) {
      value = std::bit_cast<double>(random());
      if (!std::isfinite(value)) continue;
    } else {
      const auto digits = static_cast<double>(random() % 100000);
      value = digits * std::pow(10.0, static_cast<int>(random() % 40) - 24);
      if (random() % 2 != 0) value = -value;
    }
    const int p = i % 4 == 0 ? precision(random) : 3;
    ASSERT_EQ(FormatSignificant(value, p), Printf(value, p))
        << std::hexfloat << value << " %." << p;
  }
}

#ifdef MATRIX_PLANE_X87_ORACLE
TEST(DecimalTest, AgreesWithGlibcOnExtendedValues) {
  if (!LongDoubleKeepsAllBits()) GTEST_SKIP() << "long double is not the 80-bit format here";
  std::mt19937_64 random(4);
  for (int i = 0; i < 20000; ++i) {
    Extended e{random(),
               static_cast<uint16_t>(random() % 0x7FFF | (random() % 2 != 0 ? 0x8000 : 0))};
    // Exponents of the description's numbers: up to about 10^+-1300.
    e.SignExponent = static_cast<uint16_t>((e.SignExponent & 0x8000) |
                                           (16383 - 4400 + static_cast<int>(random() % 8800)));
    e = WithIntegerBit(e);
    char text[64];
    std::snprintf(text, sizeof text, "%.3Lg", FromExtended(e));
    ASSERT_EQ(FormatSignificant(e, 3), text) << std::hex << e.Significand << "/" << e.SignExponent;
  }
}
#endif

}  // namespace
