// Reading reals from standard input.
//
// Conversion as the 80-bit floating-point run-time does it: the digits are accumulated in the
// extended format (64-bit significand; past about 19 digits it rounds as that arithmetic does), the
// whole decimal exponent is applied once, by one multiplication or division by 10^|e| in that
// format, and the result is rounded to the nearest double (ties to even).
//
// Powers of ten: 10^n = SmallPowers[n % 28] * LargePowers[n / 28]. Every 10^n below 10^28 is exact
// in a 64-bit significand (5^27 < 2^64) and each 10^(28k) is rounded once from the exact integer,
// so a power is exact, correctly rounded, or one unit of its 64 bits off (a single rounded
// product; about a quarter of all powers). Repeated squaring gathers several such errors for large
// exponents; a full table of correctly rounded powers would cost 80 KB. The 11 bits that the double
// drops absorb the error except within about 2^-64 of a halfway point between two doubles: for
// decimals of up to 19 digits about 3 in 10000 come out one unit away from the correctly rounded
// double, most of them through the double rounding the method has anyway.
#include "app/number_reader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "numeric/digits.h"
#include "numeric/extended.h"
#include "runtime/console.h"

uint16_t PendingIoError = 0;

namespace {

constexpr uint16_t InvalidNumber = 106;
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

// The line buffer of standard input, filled a whole line at a time.
constexpr std::size_t BufferSize = 128;
constexpr std::size_t TokenLimit = 64;  // characters of a token that count
char Buffer[BufferSize];
std::size_t BufferPos = 0;
std::size_t BufferEnd = 0;
LineSource Source = ReadKeyboardLine;

bool IsSeparator(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

}  // namespace

bool ConvertReal(std::string_view token, double& value) {
  value = 0.0;
  std::size_t i = 0;
  const std::size_t end = token.size();
  auto take = [&](char c) {
    if (i < end && token[i] == c) {
      ++i;
      return true;
    }
    return false;
  };

  bool negative = false;
  if (take('-')) {
    negative = true;
  } else {
    take('+');
  }

  const Extended ten = ExtendedFromInt(10);
  Extended significand;
  int64_t scale = 0;  // decimal exponent of the last digit
  bool hasMantissa = false;
  for (int d; i < end && (d = DigitValue(token[i], 10)) >= 0; ++i) {
    significand = significand * ten + ExtendedFromInt(d);
    hasMantissa = true;
  }
  if (take('.')) {
    hasMantissa = true;
    for (int d; i < end && (d = DigitValue(token[i], 10)) >= 0; ++i) {
      significand = significand * ten + ExtendedFromInt(d);
      --scale;
    }
  }
  if (!hasMantissa) return false;

  if (take('E') || take('e')) {
    bool exponentNegative = false;
    if (take('-')) {
      exponentNegative = true;
    } else {
      take('+');
    }
    const int base = take('$') ? 16 : 10;
    int64_t exponent = 0;
    const std::size_t digitsStart = i;
    for (int d; i < end && (d = DigitValue(token[i], base)) >= 0; ++i) {
      if (exponent <= MaxExponent) exponent = exponent * base + d;  // saturates past the limit
    }
    if (i == digitsStart || exponent > MaxExponent) return false;
    scale += exponentNegative ? -exponent : exponent;
  }
  if (i != end) return false;

  // Only a token far longer than the reader passes on can overflow while accumulating.
  if (!IsFinite(significand)) return false;
  Extended scaled = significand;
  if (significand != Extended{}) {
    // A power beyond the 80-bit range makes a product infinite (rejected below) and a quotient
    // zero, which is what it is as a double anyway.
    scaled = scale >= 0 ? significand * PowerOfTenFor(scale) : significand / PowerOfTenFor(-scale);
  }
  // Beyond the 80-bit range, and also beyond the double range: neither can be stored.
  const double rounded = ExtendedToDouble(scaled);
  if (!std::isfinite(rounded)) return false;
  value = negative ? -rounded : rounded;
  return true;
}

double ReadReal() {
  if (PendingIoError != 0) return 0.0;
  for (;;) {
    while (BufferPos < BufferEnd && IsSeparator(Buffer[BufferPos])) ++BufferPos;
    if (BufferPos < BufferEnd) break;
    BufferEnd = std::min(Source(Buffer, BufferSize), BufferSize);
    BufferPos = 0;
  }
  const std::size_t start = BufferPos;
  while (BufferPos < BufferEnd && !IsSeparator(Buffer[BufferPos])) ++BufferPos;
  double value;
  if (!ConvertReal({Buffer + start, std::min(BufferPos - start, TokenLimit)}, value)) {
    PendingIoError = InvalidNumber;
    return 0.0;
  }
  return value;
}

void ResetNumberReader() {
  BufferPos = 0;
  BufferEnd = 0;
  PendingIoError = 0;
}

void SetLineSource(LineSource source) {
  Source = source != nullptr ? source : ReadKeyboardLine;
}
