// The digits come from exact integer arithmetic in base 10^9: m * 2^e for e >= 0 is a whole number,
// and m * 2^e = m * 5^-e / 10^-e for e < 0, so every digit is exact and any rounding is done once,
// on them.
#include "numeric/decimal.h"

#include <vector>

namespace {

constexpr uint32_t LimbBase = 1000000000;

// limbs * factor + carry, least significant limb first; factor * (LimbBase - 1) + carry must fit
// in 64 bits.
void MultiplyLimbs(std::vector<uint32_t>& limbs, uint64_t factor) {
  uint64_t carry = 0;
  for (uint32_t& limb : limbs) {
    const uint64_t value = limb * factor + carry;
    limb = static_cast<uint32_t>(value % LimbBase);
    carry = value / LimbBase;
  }
  while (carry > 0) {
    limbs.push_back(static_cast<uint32_t>(carry % LimbBase));
    carry /= LimbBase;
  }
}

void AppendLimb(std::string& digits, uint32_t limb, bool padded) {
  char text[9];
  int n = 0;
  do {
    text[n++] = static_cast<char>('0' + limb % 10);
    limb /= 10;
  } while (limb > 0);
  if (padded) digits.append(static_cast<std::size_t>(9 - n), '0');
  while (n > 0) digits += text[--n];
}

// Writes an exponent of a few digits.
std::string Integer(int64_t value) {
  std::string digits;
  AppendLimb(digits, static_cast<uint32_t>(value), false);
  return digits;
}

}  // namespace

Decimal ExactDecimal(uint64_t significand, int64_t exponent) {
  std::vector<uint32_t> limbs{static_cast<uint32_t>(significand % LimbBase),
                              static_cast<uint32_t>(significand / LimbBase % LimbBase),
                              static_cast<uint32_t>(significand / LimbBase / LimbBase)};
  if (exponent >= 0) {
    for (int64_t left = exponent; left > 0; left -= 29)  // a limb times 2^29 stays below 2^64
      MultiplyLimbs(limbs, uint64_t{1} << (left < 29 ? left : 29));
  } else {
    for (int64_t left = -exponent; left > 0; left -= 13) {  // 5^13 < 2^31
      uint64_t factor = 1;
      for (int64_t i = 0; i < (left < 13 ? left : 13); ++i) factor *= 5;
      MultiplyLimbs(limbs, factor);
    }
  }
  while (limbs.size() > 1 && limbs.back() == 0) limbs.pop_back();
  Decimal result;
  result.Exponent = exponent < 0 ? exponent : 0;
  result.Digits.reserve(9 * limbs.size());
  AppendLimb(result.Digits, limbs.back(), false);
  for (std::size_t i = limbs.size() - 1; i-- > 0;) AppendLimb(result.Digits, limbs[i], true);
  return result;
}

bool RoundDigits(std::string& digits, std::size_t keep, Ties ties) {
  if (digits.size() <= keep) return false;
  bool up = digits[keep] > '5';
  if (digits[keep] == '5') {
    bool beyondHalf = false;
    for (std::size_t i = keep + 1; i < digits.size() && !beyondHalf; ++i)
      beyondHalf = digits[i] != '0';
    up = ties == Ties::Up || beyondHalf || (digits[keep - 1] - '0') % 2 != 0;
  }
  for (std::size_t i = keep; i < digits.size(); ++i) digits[i] = '0';
  if (!up) return false;
  std::size_t i = keep;
  while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
  if (i > 0) {
    ++digits[i - 1];
    return false;
  }
  digits.insert(digits.begin(), '1');
  return true;
}

std::string FormatSignificant(Extended value, int significant) {
  const std::string sign = IsNegative(value) ? "-" : "";
  if (IsNaN(value)) return sign + "nan";
  if (!IsFinite(value)) return sign + "inf";
  const auto keep = static_cast<std::size_t>(significant);
  if (value.Significand == 0) return sign + "0";

  // Denormals (exponent field 0) have the last bit of the smallest normal exponent.
  const int field = value.SignExponent & ExtendedMaxExponent;
  const int64_t lsb = (field == 0 ? 1 : field) - ExtendedBias - 63;
  Decimal exact = ExactDecimal(value.Significand, lsb);
  std::string& digits = exact.Digits;
  // The decimal exponent of the first digit, as %e would write it after the rounding.
  int64_t x = static_cast<int64_t>(digits.size()) - 1 + exact.Exponent;
  if (RoundDigits(digits, keep, Ties::ToEven)) ++x;
  digits.resize(keep, '0');
  std::string text;
  if (x < -4 || x >= significant) {
    text = digits.substr(0, 1);
    std::size_t last = digits.find_last_not_of('0');
    if (last > 0) text += "." + digits.substr(1, last);
    const std::string exponent = Integer(x < 0 ? -x : x);
    text += std::string(x < 0 ? "e-" : "e+") + (exponent.size() < 2 ? "0" : "") + exponent;
  } else if (x >= 0) {
    const auto whole = static_cast<std::size_t>(x) + 1;
    text = digits.substr(0, whole);
    const std::size_t last = digits.find_last_not_of('0');
    if (last != std::string::npos && last >= whole)
      text += "." + digits.substr(whole, last + 1 - whole);
  } else {
    const std::size_t last = digits.find_last_not_of('0');
    text = "0." + std::string(static_cast<std::size_t>(-x - 1), '0') + digits.substr(0, last + 1);
  }
  return sign + text;
}

std::string FormatSignificant(double value, int significant) {
  return FormatSignificant(ExtendedFromDouble(value), significant);
}
