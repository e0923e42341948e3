// The five-character entry labels. The digits come from the exact binary value: a double is
// m * 2^e, so a negative e needs at most 64 fraction bits (anything finer rounds to 0.0) and a
// non-negative e is a whole number, expanded here in base 10^9. Rounding is done on those exact
// digits, halves away from zero, which printf's rounding (halves to even) would not give.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "numeric/wide.h"
#include "visual/visual.h"

namespace {

constexpr std::size_t FieldWidth = 3;
constexpr std::size_t MaxLength = 5;
constexpr std::size_t SignificantDigits = 18;   // from 10^17 on, the rest print as zeros
constexpr std::size_t ExponentFormDigits = 37;  // whole numbers from 10^36 on

// Decimal digits of m * 2^e for e >= 0, most significant first.
std::string WholeDigits(uint64_t m, int e) {
  constexpr uint32_t Base = 1000000000;
  std::vector<uint32_t> limbs{static_cast<uint32_t>(m % Base), static_cast<uint32_t>(m / Base)};
  while (e > 0) {
    const int shift = e < 29 ? e : 29;  // a limb times 2^29 stays below 2^64
    e -= shift;
    uint64_t carry = 0;
    for (uint32_t& limb : limbs) {
      const uint64_t value = (uint64_t{limb} << shift) + carry;
      limb = static_cast<uint32_t>(value % Base);
      carry = value / Base;
    }
    while (carry > 0) {
      limbs.push_back(static_cast<uint32_t>(carry % Base));
      carry /= Base;
    }
  }
  while (limbs.size() > 1 && limbs.back() == 0) limbs.pop_back();
  std::string digits = std::to_string(limbs.back());
  for (std::size_t i = limbs.size() - 1; i-- > 0;) {
    const std::string part = std::to_string(limbs[i]);
    digits += std::string(9 - part.size(), '0') + part;
  }
  return digits;
}

// Keeps the first SignificantDigits digits, rounded half away from zero, and zeros the rest.
// A carry out of the top digit lengthens the number by one.
void RoundToSignificant(std::string& digits) {
  if (digits.size() <= SignificantDigits) return;
  const bool up = digits[SignificantDigits] >= '5';
  for (std::size_t i = SignificantDigits; i < digits.size(); ++i) digits[i] = '0';
  if (!up) return;
  std::size_t i = SignificantDigits;
  while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
  if (i == 0) {
    digits.insert(digits.begin(), '1');
  } else {
    ++digits[i - 1];
  }
}

std::string FullText(double entry) {
  const bool negative = std::signbit(entry);
  const std::string sign = negative ? "-" : "";
  if (std::isnan(entry)) return "NaN";
  if (std::isinf(entry)) return sign + "Inf";

  uint64_t bits;  // std::bit_cast is missing from some standard libraries (Emscripten's)
  std::memcpy(&bits, &entry, sizeof bits);
  const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
  const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  const uint64_t m = biased == 0 ? fraction : fraction | (uint64_t{1} << 52);
  const int e = biased == 0 ? -1074 : biased - 1075;

  if (e < 0) {
    // Tenths, rounded half up on the magnitude: floor((20m + 2^k) / 2^(k+1)) with k = -e.
    // Below 2^-64 * 2^53 the value is under 0.05 and gives 0.
    const int k = -e;
    uint64_t tenths = 0;
    if (k < 64) {
      tenths = ShiftRight(Mul64(m, 20) + U128{0, uint64_t{1} << k}, k + 1).Lo;
    }
    return sign + std::to_string(tenths / 10) + "." + static_cast<char>('0' + tenths % 10);
  }

  std::string digits = WholeDigits(m, e);
  const bool exponentForm = digits.size() >= ExponentFormDigits;
  RoundToSignificant(digits);
  if (!exponentForm) return sign + digits + ".0";
  const std::string exponent = std::to_string(digits.size() - 1);
  return (negative ? "-" : " ") + digits.substr(0, 1) + "." + digits.substr(1, 17) + "E+" +
         std::string(4 - exponent.size(), '0') + exponent;
}

}  // namespace

std::string FormatEntry(double entry) {
  std::string text = FullText(entry);
  if (text.size() < FieldWidth) text.insert(0, FieldWidth - text.size(), ' ');
  return text.substr(0, MaxLength);
}
