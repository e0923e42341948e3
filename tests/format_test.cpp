#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "visual/visual.h"

namespace {

struct EntryCase {
  double Entry;
  const char* Text;
};

// Halves go away from zero on the exact binary value: 0.05, 123.45 and 99.95 are stored a little
// above the decimal, 0.15 and 12.35 a little below. A negative sign always shows, even when the
// value rounds to zero.
const EntryCase EntryCases[] = {
    {0.0, "0.0"},
    {-0.0, "-0.0"},
    {1.0, "1.0"},
    {-1.0, "-1.0"},
    {0.05, "0.1"},
    {0.15, "0.1"},
    {0.25, "0.3"},
    {-0.05, "-0.1"},
    {2.5, "2.5"},
    {-0.001, "-0.0"},
    {12.34, "12.3"},
    {-12.35, "-12.3"},
    {123.45, "123.5"},
    {-123.45, "-123."},
    {999.96, "1000."},
    {1234.5, "1234."},
    {-99.95, "-100."},
    {1e10, "10000"},
    {0.35, "0.3"},
    {-0.25, "-0.3"},
    {0.75, "0.8"},
    {0.04999, "0.0"},
    {9.95, "9.9"},
    {-9.96, "-10.0"},
    {5e-324, "0.0"},
    {-5e-324, "-0.0"},
    {0.0625, "0.1"},
    {-0.0625, "-0.1"},
    {99999.95, "99999"},
    {-1e4, "-1000"},
    {4503599627370495.5, "45035"},
    // From 10^17 on: 18 significant digits, then zeros.
    {1e17, "10000"},
    {-1.2345e25, "-1234"},
    {9.87654321e35, "98765"},
    // From 10^36 on: blank or "-", a digit, "." and the rest of 18 digits.
    {1e36, " 1.00"},
    {-1e36, "-1.00"},
    {1.5e300, " 1.50"},
    {9.995e40, " 9.99"},
    {std::numeric_limits<double>::max(), " 1.79"},
    // Stored as 2.24999999999999998469...e200: eighteen digits give no carry, and nothing rounds at
    // the third.
    {-2.25e200, "-2.24"},
    // 1e153 is stored just below 10^153 as eighteen 9s and then 7: rounding to 18 digits carries.
    {1e153, " 1.00"},
    {-1e153, "-1.00"},
};

TEST(FormatTest, EntriesShowAsInTheTable) {
  for (const EntryCase& c : EntryCases) EXPECT_EQ(FormatEntry(c.Entry), c.Text) << c.Entry;
}

TEST(FormatTest, EveryDoubleGivesAtMostFiveCharacters) {
  const double specials[] = {std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
  for (double x : specials) {
    const std::string text = FormatEntry(x);
    EXPECT_FALSE(text.empty()) << x;
    EXPECT_LE(text.size(), 5u) << x;
  }
  // Powers of ten and their neighbours across the whole range, so that every digit count and both
  // the fixed and the exponent form pass through the exact expansion.
  for (int k = -320; k <= 308; ++k) {
    double x = std::pow(10.0, k);
    for (double y : {x, std::nextafter(x, 0.0), std::nextafter(x, HUGE_VAL), -x}) {
      if (!std::isfinite(y)) continue;
      const std::string text = FormatEntry(y);
      EXPECT_GE(text.size(), 3u) << y;
      EXPECT_LE(text.size(), 5u) << y;
      EXPECT_EQ(text[0] == '-', y < 0) << y;
    }
  }
}

}  // namespace
