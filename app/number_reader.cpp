// Reading reals from standard input.
//
// Conversion as the 80-bit floating-point run-time does it: the digits are accumulated in long
// double (64-bit significand; past about 19 digits it rounds as that arithmetic does), the whole
// decimal exponent is applied once, by one multiplication or division by 10^|e| in long double,
// and the result is rounded to the nearest double (ties to even, the x87 default).
//
// Powers of ten: 10^n = SmallPowers[n % 28] * LargePowers[n / 28]. Every 10^n below 10^28 is exact
// in a 64-bit significand (5^27 < 2^64) and each 10^(28k) is a literal that the compiler rounds
// correctly, so a power is exact, correctly rounded, or one unit of its 64 bits off (a single
// rounded product; about a quarter of all powers). Repeated squaring gathers several such errors
// for large exponents; a full table of correctly rounded powers would cost 80 KB. The 11 bits that
// the double drops absorb the error except within about 2^-64 of a halfway point between two
// doubles: for decimals of up to 19 digits about 3 in 10000 come out one unit away from the
// correctly rounded double, most of them through the double rounding the method has anyway.
#include "app/number_reader.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "platform/console.h"

uint16_t PendingIoError = 0;

namespace {

constexpr uint16_t InvalidNumber = 106;
constexpr int64_t MaxExponent = 4998;  // as written after the E

constexpr int PowerStep = 28;
constexpr long double SmallPowers[PowerStep] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,
                                                1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
                                                1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L,
                                                1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};
constexpr long double LargePowers[] = {
    1e0L,    1e28L,   1e56L,   1e84L,   1e112L,  1e140L,  1e168L,  1e196L,  1e224L,  1e252L,
    1e280L,  1e308L,  1e336L,  1e364L,  1e392L,  1e420L,  1e448L,  1e476L,  1e504L,  1e532L,
    1e560L,  1e588L,  1e616L,  1e644L,  1e672L,  1e700L,  1e728L,  1e756L,  1e784L,  1e812L,
    1e840L,  1e868L,  1e896L,  1e924L,  1e952L,  1e980L,  1e1008L, 1e1036L, 1e1064L, 1e1092L,
    1e1120L, 1e1148L, 1e1176L, 1e1204L, 1e1232L, 1e1260L, 1e1288L, 1e1316L, 1e1344L, 1e1372L,
    1e1400L, 1e1428L, 1e1456L, 1e1484L, 1e1512L, 1e1540L, 1e1568L, 1e1596L, 1e1624L, 1e1652L,
    1e1680L, 1e1708L, 1e1736L, 1e1764L, 1e1792L, 1e1820L, 1e1848L, 1e1876L, 1e1904L, 1e1932L,
    1e1960L, 1e1988L, 1e2016L, 1e2044L, 1e2072L, 1e2100L, 1e2128L, 1e2156L, 1e2184L, 1e2212L,
    1e2240L, 1e2268L, 1e2296L, 1e2324L, 1e2352L, 1e2380L, 1e2408L, 1e2436L, 1e2464L, 1e2492L,
    1e2520L, 1e2548L, 1e2576L, 1e2604L, 1e2632L, 1e2660L, 1e2688L, 1e2716L, 1e2744L, 1e2772L,
    1e2800L, 1e2828L, 1e2856L, 1e2884L, 1e2912L, 1e2940L, 1e2968L, 1e2996L, 1e3024L, 1e3052L,
    1e3080L, 1e3108L, 1e3136L, 1e3164L, 1e3192L, 1e3220L, 1e3248L, 1e3276L, 1e3304L, 1e3332L,
    1e3360L, 1e3388L, 1e3416L, 1e3444L, 1e3472L, 1e3500L, 1e3528L, 1e3556L, 1e3584L, 1e3612L,
    1e3640L, 1e3668L, 1e3696L, 1e3724L, 1e3752L, 1e3780L, 1e3808L, 1e3836L, 1e3864L, 1e3892L,
    1e3920L, 1e3948L, 1e3976L, 1e4004L, 1e4032L, 1e4060L, 1e4088L, 1e4116L, 1e4144L, 1e4172L,
    1e4200L, 1e4228L, 1e4256L, 1e4284L, 1e4312L, 1e4340L, 1e4368L, 1e4396L, 1e4424L, 1e4452L,
    1e4480L, 1e4508L, 1e4536L, 1e4564L, 1e4592L, 1e4620L, 1e4648L, 1e4676L, 1e4704L, 1e4732L,
    1e4760L, 1e4788L, 1e4816L, 1e4844L, 1e4872L, 1e4900L, 1e4928L};
constexpr int64_t MaxPower =
    PowerStep * static_cast<int64_t>(std::size(LargePowers)) - 1;  // beyond: infinite anyway

// 10^n in long double for n >= 0; infinity once 10^n is beyond the 80-bit range.
long double PowerOfTen(int64_t n) {
  if (n > MaxPower) return std::numeric_limits<long double>::infinity();
  return SmallPowers[n % PowerStep] * LargePowers[n / PowerStep];
}

int DigitValue(char c, int base) {
  int digit = -1;
  if (c >= '0' && c <= '9') {
    digit = c - '0';
  } else if (c >= 'a' && c <= 'f') {
    digit = c - 'a' + 10;
  } else if (c >= 'A' && c <= 'F') {
    digit = c - 'A' + 10;
  }
  return digit < base ? digit : -1;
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

  long double significand = 0.0L;
  int64_t scale = 0;  // decimal exponent of the last digit
  bool hasMantissa = false;
  for (int d; i < end && (d = DigitValue(token[i], 10)) >= 0; ++i) {
    significand = significand * 10 + d;
    hasMantissa = true;
  }
  if (take('.')) {
    hasMantissa = true;
    for (int d; i < end && (d = DigitValue(token[i], 10)) >= 0; ++i) {
      significand = significand * 10 + d;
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
  if (!std::isfinite(significand)) return false;
  long double scaled = significand;
  if (significand != 0.0L) {
    // A power beyond the 80-bit range makes a product infinite (rejected below) and a quotient
    // zero, which is what it is as a double anyway.
    scaled = scale >= 0 ? significand * PowerOfTen(scale) : significand / PowerOfTen(-scale);
  }
  // Beyond the 80-bit range, and also beyond the double range: neither can be stored.
  const double rounded = static_cast<double>(scaled);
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
