// The five-character entry labels. Rounding is done on the exact decimal digits of the binary
// value, halves away from zero, which printf's rounding (halves to even) would not give.
#include <cstdint>
#include <string>

#include "numeric/decimal.h"
#include "numeric/double_bits.h"
#include "visual/visual.h"

namespace {

constexpr std::size_t FieldWidth = 3;
constexpr std::size_t MaxLength = 5;
constexpr std::size_t SignificantDigits = 18;   // from 10^17 on, the rest print as zeros
constexpr std::size_t ExponentFormDigits = 37;  // whole numbers from 10^36 on

std::string FullText(double entry) {
  const DoubleBits d = DecodeDouble(entry);
  const std::string sign = d.Negative ? "-" : "";
  if (d.Exponent == DoubleMaxExponent) return d.Fraction != 0 ? "NaN" : sign + "Inf";
  Decimal exact = ExactDecimal(d.Significand(), d.Lsb());
  std::string& digits = exact.Digits;

  if (exact.Exponent < 0) {
    // Tenths, rounded half up on the magnitude: the digits down to the tenths place (a zero in
    // front when there are none), rounded on the rest.
    auto keep = static_cast<int64_t>(digits.size()) + exact.Exponent + 1;
    if (keep < 1) {
      digits.insert(0, static_cast<std::size_t>(1 - keep), '0');
      keep = 1;
    }
    if (RoundDigits(digits, static_cast<std::size_t>(keep), Ties::Up)) ++keep;
    digits.resize(static_cast<std::size_t>(keep));
    const std::size_t units = digits.size() - 1;  // the digits before the point
    std::size_t first = digits.find_first_not_of('0');
    if (first > units) first = units;
    const std::string whole = first < units ? digits.substr(first, units - first) : "0";
    return sign + whole + "." + digits.back();
  }

  const bool exponentForm = digits.size() >= ExponentFormDigits;
  // The first SignificantDigits digits, rounded half away from zero, the rest zeros.
  RoundDigits(digits, SignificantDigits, Ties::Up);
  if (!exponentForm) return sign + digits + ".0";
  const std::string exponent = std::to_string(digits.size() - 1);
  return (d.Negative ? "-" : " ") + digits.substr(0, 1) + "." + digits.substr(1, 17) + "E+" +
         std::string(4 - exponent.size(), '0') + exponent;
}

}  // namespace

std::string FormatEntry(double entry) {
  std::string text = FullText(entry);
  if (text.size() < FieldWidth) text.insert(0, FieldWidth - text.size(), ' ');
  return text.substr(0, MaxLength);
}
