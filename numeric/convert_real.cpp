// The digits are accumulated in the extended format (64-bit significand; past about 19 digits it
// rounds as that arithmetic does), the whole decimal exponent is applied once, by one
// multiplication or division by 10^|e| in that format, and the result is rounded to the nearest
// double (ties to even).
//
// Powers of ten: 10^n = SmallPowers[n % 28] * LargePowers[n / 28]. Every 10^n below 10^28 is exact
// in a 64-bit significand (5^27 < 2^64) and each 10^(28k) is rounded once from the exact integer,
// so a power is exact, correctly rounded, or one unit of its 64 bits off (a single rounded
// product; about a quarter of all powers). Repeated squaring gathers several such errors for large
// exponents; a full table of correctly rounded powers would cost 80 KB. The 11 bits that the double
// drops absorb the error except within about 2^-64 of a halfway point between two doubles: for
// decimals of up to 19 digits about 3 in 10000 come out one unit away from the correctly rounded
// double, most of them through the double rounding the method has anyway.
#include "numeric/convert_real.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "numeric/digits.h"
#include "numeric/extended.h"

namespace {

constexpr int64_t MaxExponent = 4998;  // as written after the E

constexpr int PowerStep = 28;
constexpr int LargePowerCount = 176;                                    // up to 10^4900
constexpr int64_t MaxPower = int64_t{PowerStep} * LargePowerCount - 1;  // beyond: infinite anyway

// 10^n in the extended format for n >= 0; infinity once 10^n is beyond its range.
Extended PowerOfTenFor(int64_t n) {
  static const std::vector<Extended> SmallPowers = PowersOfTen(1, PowerStep);
  static const std::vector<Extended> LargePowers = PowersOfTen(PowerStep, LargePowerCount);
  if (n > MaxPower) return ExtendedFromDouble(std::numeric_limits<double>::infinity());
  return SmallPowers[static_cast<std::size_t>(n % PowerStep)] *
         LargePowers[static_cast<std::size_t>(n / PowerStep)];
}

// The token read from the front.
struct Cursor {
  std::string_view Text;
  std::size_t At = 0;

  bool Take(char c) {
    if (At < Text.size() && Text[At] == c) {
      ++At;
      return true;
    }
    return false;
  }
  // A digit of the base, taken; -1 (and nothing taken) otherwise.
  int TakeDigit(int base) {
    const int d = At < Text.size() ? DigitValue(Text[At], base) : -1;
    if (d >= 0) ++At;
    return d;
  }
  bool AtEnd() const { return At == Text.size(); }
};

// A leading - or +: whether it was a minus.
bool TakeSign(Cursor& in) {
  if (in.Take('-')) return true;
  in.Take('+');
  return false;
}

// Digits with an optional point between them: the digits as one integer in the extended format,
// and the decimal exponent of the last one. False when there is neither a digit nor a point.
bool TakeMantissa(Cursor& in, Extended& significand, int64_t& scale) {
  const Extended ten = ExtendedFromInt(10);
  bool found = false;
  for (int d; (d = in.TakeDigit(10)) >= 0; found = true)
    significand = significand * ten + ExtendedFromInt(d);
  if (in.Take('.')) {
    found = true;
    for (int d; (d = in.TakeDigit(10)) >= 0; --scale)
      significand = significand * ten + ExtendedFromInt(d);
  }
  return found;
}

// An optional exponent part, added to scale. False when it is malformed or its written value
// exceeds MaxExponent.
bool TakeExponent(Cursor& in, int64_t& scale) {
  if (!in.Take('E') && !in.Take('e')) return true;
  const bool negative = TakeSign(in);
  const int base = in.Take('$') ? 16 : 10;
  int64_t exponent = 0;
  const std::size_t digitsStart = in.At;
  for (int d; (d = in.TakeDigit(base)) >= 0;) {
    if (exponent <= MaxExponent) exponent = exponent * base + d;  // saturates past the limit
  }
  if (in.At == digitsStart || exponent > MaxExponent) return false;
  scale += negative ? -exponent : exponent;
  return true;
}

// significand * 10^scale in the extended format: one multiplication or division. A power beyond
// the 80-bit range makes a product infinite and a quotient zero, which is what it is as a double
// anyway.
Extended Scale(Extended significand, int64_t scale) {
  if (significand == Extended{}) return significand;
  return scale >= 0 ? significand * PowerOfTenFor(scale) : significand / PowerOfTenFor(-scale);
}

}  // namespace

bool ConvertReal(std::string_view token, double& value) {
  value = 0.0;
  Cursor in{token};
  const bool negative = TakeSign(in);
  Extended significand;
  int64_t scale = 0;  // decimal exponent of the last digit
  if (!TakeMantissa(in, significand, scale)) return false;
  if (!TakeExponent(in, scale) || !in.AtEnd()) return false;
  // Only a token far longer than the reader passes on can overflow while accumulating.
  if (!IsFinite(significand)) return false;
  // Beyond the 80-bit range, and also beyond the double range: neither can be stored.
  const double rounded = ExtendedToDouble(Scale(significand, scale));
  if (!std::isfinite(rounded)) return false;
  value = negative ? -rounded : rounded;
  return true;
}
