// Every operation forms its exact result, or a truncation of it with a sticky bit standing for
// what was cut off, as an integer of up to 128 bits times a power of two, and rounds that once.
#include "numeric/extended.h"

#include <bit>
#include <utility>

#include "numeric/double_bits.h"
#include "numeric/wide.h"

namespace {

constexpr uint64_t IntegerBit = uint64_t{1} << 63;
constexpr uint64_t QuietBit = uint64_t{1} << 62;
// The weight of a significand's last bit: 2^(E - Bias - 63), and for E = 0 as for E = 1.
constexpr int64_t MinLsb = 1 - ExtendedBias - 63;
constexpr uint16_t SignBit = 0x8000;

enum class Kind { Zero, Finite, Infinite, NaN };

struct Unpacked {
  Kind Class = Kind::Zero;
  bool Negative = false;
  uint64_t Significand = 0;  // for Finite: bit 63 set (denormals are normalised here)
  int64_t Lsb = 0;           // value = Significand * 2^Lsb
};

inline Unpacked Unpack(Extended x) {
  Unpacked u;
  u.Negative = (x.SignExponent & SignBit) != 0;
  const int exponent = x.SignExponent & ExtendedMaxExponent;
  if (exponent != 0 && exponent != ExtendedMaxExponent) {  // normal: the common case
    u.Class = Kind::Finite;
    u.Significand = x.Significand;
    u.Lsb = exponent - ExtendedBias - 63;
    return u;
  }
  if (exponent == ExtendedMaxExponent) {
    u.Class = (x.Significand << 1) == 0 ? Kind::Infinite : Kind::NaN;
    u.Significand = x.Significand;
    return u;
  }
  if (x.Significand == 0) return u;
  u.Class = Kind::Finite;
  const int shift = std::countl_zero(x.Significand);  // 0 unless denormal
  u.Significand = x.Significand << shift;
  u.Lsb = (exponent == 0 ? MinLsb : exponent - ExtendedBias - 63) - shift;
  return u;
}

inline int NormalExponent(Extended x) {
  return x.SignExponent & ExtendedMaxExponent;
}
inline bool IsNormal(Extended x) {
  return static_cast<unsigned>(NormalExponent(x) - 1) < ExtendedMaxExponent - 1u;
}

Extended Pack(bool negative, uint64_t significand, int exponent) {
  return {significand, static_cast<uint16_t>((negative ? SignBit : 0) | exponent)};
}
Extended Zero(bool negative) {
  return Pack(negative, 0, 0);
}
Extended Infinity(bool negative) {
  return Pack(negative, IntegerBit, ExtendedMaxExponent);
}
// The x87 unit's "indefinite": what an invalid operation gives.
Extended DefaultNaN() {
  return Pack(true, IntegerBit | QuietBit, ExtendedMaxExponent);
}
// A NaN operand comes out quieted; of two, the one with the larger significand.
Extended PropagateNaN(Extended a, Extended b, const Unpacked& ua, const Unpacked& ub) {
  Extended r = a;
  if (ua.Class != Kind::NaN || (ub.Class == Kind::NaN && b.Significand > a.Significand)) r = b;
  r.Significand |= QuietBit;
  return r;
}

// Rounds (magnitude + sticky) * 2^lsb to nearest, ties to even, where sticky stands for a part
// strictly between 0 and 1 unit of the magnitude's last bit (given only when the rounding place
// lies above that bit). Tiny results round once onto the denormal grid.
Extended RoundSlowly(bool negative, U128 magnitude, int64_t lsb, bool sticky);

// The common case first: a result of normal size.
[[gnu::always_inline]] inline Extended Round(bool negative, U128 magnitude, int64_t lsb,
                                             bool sticky) {
  uint64_t significand;
  int64_t resultLsb;
  if (magnitude.Hi != 0) {
    const int length = 128 - std::countl_zero(magnitude.Hi);
    const int shift = length - 64;  // 1 .. 64
    resultLsb = lsb + shift;
    if (resultLsb < MinLsb) return RoundSlowly(negative, magnitude, lsb, sticky);
    significand = shift == 64 ? magnitude.Hi : magnitude.Hi << (64 - shift) | magnitude.Lo >> shift;
    const uint64_t rest = shift == 64 ? magnitude.Lo : magnitude.Lo << (64 - shift);  // at the top
    const bool roundBit = (rest >> 63) != 0;
    sticky = sticky || (rest << 1) != 0;
    if (roundBit && (sticky || (significand & 1) != 0)) {
      if (++significand == 0) {
        significand = IntegerBit;
        ++resultLsb;
      }
    }
  } else {
    if (magnitude.Lo == 0 || sticky) return RoundSlowly(negative, magnitude, lsb, sticky);
    const int shift = std::countl_zero(magnitude.Lo);
    resultLsb = lsb - shift;
    if (resultLsb < MinLsb) return RoundSlowly(negative, magnitude, lsb, sticky);
    significand = magnitude.Lo << shift;
  }
  const int64_t exponent = resultLsb + 63 + ExtendedBias;
  if (exponent >= ExtendedMaxExponent) return Infinity(negative);
  return Pack(negative, significand, static_cast<int>(exponent));
}

[[gnu::noinline]] Extended RoundSlowly(bool negative, U128 magnitude, int64_t lsb, bool sticky) {
  if (magnitude == U128{}) return Zero(negative);
  const int64_t top = lsb + BitLength(magnitude);
  int64_t resultLsb = top - 64;
  if (resultLsb < MinLsb) resultLsb = MinLsb;
  const int64_t shift = resultLsb - lsb;
  uint64_t significand = 0;
  if (shift <= 0) {
    significand = ShiftLeft(magnitude, static_cast<int>(-shift)).Lo;
  } else {
    bool roundBit = false;
    if (shift < 128) {
      const int s = static_cast<int>(shift);
      significand = ShiftRight(magnitude, s).Lo;
      roundBit = (ShiftRight(magnitude, s - 1).Lo & 1) != 0;
      if (s >= 2) sticky = sticky || !(ShiftLeft(magnitude, 129 - s) == U128{});
    } else {
      roundBit = shift == 128 && (magnitude.Hi >> 63) != 0;
      sticky = sticky || shift > 128 || !(ShiftLeft(magnitude, 1) == U128{});
    }
    if (roundBit && (sticky || (significand & 1) != 0)) {
      if (significand == ~uint64_t{0}) {
        significand = IntegerBit;
        ++resultLsb;
      } else {
        ++significand;
      }
    }
  }
  if (significand == 0) return Zero(negative);
  if ((significand & IntegerBit) == 0) return Pack(negative, significand, 0);  // denormal
  const int64_t exponent = resultLsb + 63 + ExtendedBias;
  if (exponent >= ExtendedMaxExponent) return Infinity(negative);
  return Pack(negative, significand, static_cast<int>(exponent));
}

// Both finite and not zero.
[[gnu::always_inline]] inline Extended AddFinite(Unpacked x, Unpacked y) {
  if (x.Lsb < y.Lsb || (x.Lsb == y.Lsb && x.Significand < y.Significand)) std::swap(x, y);
  // Now |x| >= |y|; both significands go to the top of 128 bits, y shifted by the gap.
  const int64_t gap = x.Lsb - y.Lsb;
  const U128 big{x.Significand, 0};
  U128 small{y.Significand, 0};
  bool sticky = false;
  if (gap >= 128) {
    small = {};
    sticky = true;
  } else if (gap > 0) {
    const int s = static_cast<int>(gap);
    sticky = !(ShiftLeft(small, 128 - s) == U128{});
    small = ShiftRight(small, s);
  }
  int64_t lsb = x.Lsb - 64;
  if (x.Negative == y.Negative) {
    U128 sum = big + small;
    if (sum < big) {  // carried out of 128 bits
      sticky = sticky || (sum.Lo & 1) != 0;
      sum = ShiftRight(sum, 1);
      sum.Hi |= IntegerBit;
      ++lsb;
    }
    return Round(x.Negative, sum, lsb, sticky);
  }
  // A cut-off part of y makes the exact difference a little smaller than big - small.
  const U128 difference = sticky ? big - small - U128{0, 1} : big - small;
  if (difference == U128{} && !sticky) return Zero(false);
  return Round(x.Negative, difference, lsb, sticky);
}

[[gnu::noinline]] Extended AddSpecial(Extended a, Extended b, bool negateB) {
  Unpacked x = Unpack(a), y = Unpack(b);
  if (negateB) y.Negative = !y.Negative;
  if (x.Class == Kind::NaN || y.Class == Kind::NaN) return PropagateNaN(a, b, x, y);
  if (x.Class == Kind::Infinite || y.Class == Kind::Infinite) {
    if (x.Class == Kind::Infinite && y.Class == Kind::Infinite && x.Negative != y.Negative)
      return DefaultNaN();
    return Infinity(x.Class == Kind::Infinite ? x.Negative : y.Negative);
  }
  if (y.Class == Kind::Zero) {
    if (x.Class == Kind::Zero) return Zero(x.Negative && y.Negative);
    return Round(x.Negative, {0, x.Significand}, x.Lsb, false);
  }
  if (x.Class == Kind::Zero) return Round(y.Negative, {0, y.Significand}, y.Lsb, false);
  return AddFinite(x, y);
}

inline Extended Add(Extended a, Extended b, bool negateB) {
  if (!IsNormal(a) || !IsNormal(b)) return AddSpecial(a, b, negateB);
  Unpacked x = Unpack(a), y = Unpack(b);
  if (negateB) y.Negative = !y.Negative;
  return AddFinite(x, y);
}

}  // namespace

Extended ExtendedFromParts(bool negative, uint64_t significand, int64_t exponent) {
  return Round(negative, {0, significand}, exponent, false);
}

Extended ExtendedFromInt(int64_t value) {
  const bool negative = value < 0;
  const uint64_t magnitude =
      negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  return ExtendedFromParts(negative, magnitude, 0);
}

Extended ExtendedFromDouble(double value) {
  const DoubleBits d = DecodeDouble(value);
  if (d.Exponent == DoubleMaxExponent) {
    if (d.Fraction == 0) return Infinity(d.Negative);
    return Pack(d.Negative, IntegerBit | QuietBit | d.Fraction << 11, ExtendedMaxExponent);
  }
  return ExtendedFromParts(d.Negative, d.Significand(), d.Lsb());
}

double ExtendedToDouble(Extended value) {
  const Unpacked u = Unpack(value);
  DoubleBits d{u.Negative, 0, 0};
  if (u.Class == Kind::Zero) return EncodeDouble(d);
  if (u.Class == Kind::Infinite || u.Class == Kind::NaN) {
    d.Exponent = DoubleMaxExponent;
    if (u.Class == Kind::NaN) d.Fraction = u.Significand >> 11 | uint64_t{1} << 51;
    return EncodeDouble(d);
  }
  // 53 bits from the normalised 64, or fewer for a double denormal.
  int64_t lsb = u.Lsb + 11;
  if (lsb < DoubleMinLsb) lsb = DoubleMinLsb;
  const int64_t shift = lsb - u.Lsb;  // 11 or more
  uint64_t significand = 0;
  bool roundBit = false, sticky = false;
  if (shift < 64) {
    significand = u.Significand >> shift;
    roundBit = (u.Significand >> (shift - 1) & 1) != 0;
    sticky = (u.Significand << (65 - shift)) != 0;
  } else {
    roundBit = shift == 64;  // the integer bit is the rounding bit
    sticky = shift > 64 || (u.Significand << 1) != 0;
  }
  if (roundBit && (sticky || (significand & 1) != 0)) ++significand;
  if (significand == DoubleIntegerBit << 1) {
    significand >>= 1;
    ++lsb;
  }
  d.Fraction = significand;  // denormal or zero below the integer bit
  if (significand >= DoubleIntegerBit) {
    const int64_t exponent = lsb + DoubleFractionBits + DoubleBias;
    if (exponent >= DoubleMaxExponent) return EncodeDouble({u.Negative, DoubleMaxExponent, 0});
    d.Exponent = static_cast<int>(exponent);
  }
  return EncodeDouble(d);
}

int64_t ExtendedToInt(Extended value) {
  const Unpacked u = Unpack(value);
  if (u.Class != Kind::Finite) return 0;
  uint64_t magnitude = 0;
  if (u.Lsb >= 0) {
    magnitude = u.Lsb < 64 ? u.Significand << u.Lsb : 0;
  } else if (u.Lsb > -64) {
    magnitude = u.Significand >> -u.Lsb;
  }
  return u.Negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
}

Extended operator+(Extended a, Extended b) {
  return Add(a, b, false);
}

Extended operator-(Extended a, Extended b) {
  return Add(a, b, true);
}

// Zeros, denormals, infinities and NaNs, kept out of the way of the common case.
[[gnu::noinline]] Extended MulSpecial(Extended a, Extended b) {
  const bool negative = ((a.SignExponent ^ b.SignExponent) & SignBit) != 0;
  const Unpacked x = Unpack(a), y = Unpack(b);
  if (x.Class == Kind::NaN || y.Class == Kind::NaN) return PropagateNaN(a, b, x, y);
  if (x.Class == Kind::Infinite || y.Class == Kind::Infinite) {
    if (x.Class == Kind::Zero || y.Class == Kind::Zero) return DefaultNaN();
    return Infinity(negative);
  }
  if (x.Class == Kind::Zero || y.Class == Kind::Zero) return Zero(negative);
  return Round(negative, Mul64(x.Significand, y.Significand), x.Lsb + y.Lsb, false);
}

Extended operator*(Extended a, Extended b) {
  if (!IsNormal(a) || !IsNormal(b)) return MulSpecial(a, b);
  const bool negative = ((a.SignExponent ^ b.SignExponent) & SignBit) != 0;
  return Round(negative, Mul64(a.Significand, b.Significand),
               int64_t{NormalExponent(a)} + NormalExponent(b) - 2 * (ExtendedBias + 63), false);
}

// Both finite and not zero, with normalised significands.
[[gnu::always_inline]] inline Extended DivideFinite(bool negative, Unpacked x, Unpacked y) {
  // Both significands are in [2^63, 2^64): the quotient has 64 or 65 bits; one more bit is formed
  // when it has 64, and the remainder gives the sticky bit.
  const uint64_t dividend = x.Significand, divisor = y.Significand;
  const bool high = dividend >= divisor;
  uint64_t remainder = 0;
  const uint64_t quotient = Div128By64(high ? dividend - divisor : dividend, 0, divisor, remainder);
  const int64_t lsb = x.Lsb - y.Lsb - 64;
  if (high) return Round(negative, {1, quotient}, lsb, remainder != 0);
  const bool extra = remainder >= divisor - remainder;
  const bool sticky = extra ? remainder != divisor - remainder : remainder != 0;
  return Round(negative, {quotient >> 63, quotient << 1 | (extra ? 1u : 0u)}, lsb - 1, sticky);
}

[[gnu::noinline]] Extended DivideSpecial(Extended a, Extended b) {
  const Unpacked x = Unpack(a), y = Unpack(b);
  const bool negative = x.Negative != y.Negative;
  if (x.Class == Kind::NaN || y.Class == Kind::NaN) return PropagateNaN(a, b, x, y);
  if (x.Class == Kind::Infinite)
    return y.Class == Kind::Infinite ? DefaultNaN() : Infinity(negative);
  if (y.Class == Kind::Infinite) return Zero(negative);
  if (y.Class == Kind::Zero) return x.Class == Kind::Zero ? DefaultNaN() : Infinity(negative);
  if (x.Class == Kind::Zero) return Zero(negative);
  return DivideFinite(negative, x, y);
}

Extended operator/(Extended a, Extended b) {
  if (!IsNormal(a) || !IsNormal(b)) return DivideSpecial(a, b);
  return DivideFinite(((a.SignExponent ^ b.SignExponent) & SignBit) != 0, Unpack(a), Unpack(b));
}

Extended operator-(Extended a) {
  a.SignExponent ^= SignBit;
  return a;
}

bool operator==(Extended a, Extended b) {
  const Unpacked x = Unpack(a), y = Unpack(b);
  if (x.Class == Kind::NaN || y.Class == Kind::NaN) return false;
  if (x.Class == Kind::Zero && y.Class == Kind::Zero) return true;
  return a.SignExponent == b.SignExponent && a.Significand == b.Significand;
}

bool operator<(Extended a, Extended b) {
  const Unpacked x = Unpack(a), y = Unpack(b);
  if (x.Class == Kind::NaN || y.Class == Kind::NaN) return false;
  if (x.Class == Kind::Zero && y.Class == Kind::Zero) return false;
  if (x.Negative != y.Negative) return x.Negative;
  // Within one sign the encoding orders magnitudes: exponent first, then significand.
  const auto key = [](Extended v) { return U128{v.SignExponent & 0x7FFFu, v.Significand}; };
  return x.Negative ? key(b) < key(a) : key(a) < key(b);
}

Extended RoundToInteger(Extended value) {
  const Unpacked u = Unpack(value);
  if (u.Class != Kind::Finite || u.Lsb >= 0) return value;
  // The integer part, the first bit below it and whether any bit below that is set.
  uint64_t integer = 0;
  bool roundBit = false, sticky = false;
  const int64_t shift = -u.Lsb;
  if (shift < 64) {
    integer = u.Significand >> shift;
    roundBit = (u.Significand >> (shift - 1) & 1) != 0;
    sticky = shift > 1 && (u.Significand << (65 - shift)) != 0;
  } else if (shift == 64) {
    roundBit = true;  // the integer bit: the value is in [0.5, 1)
    sticky = (u.Significand << 1) != 0;
  }
  if (roundBit && (sticky || (integer & 1) != 0)) ++integer;
  if (integer == 0) return Zero(u.Negative);
  const int leading = std::countl_zero(integer);  // an integer below 2^64 is exact
  return Pack(u.Negative, integer << leading, ExtendedBias + 63 - leading);
}

namespace {

// floor(sqrt(n)) and n minus its square, one bit of the root at a time.
uint64_t IntegerSqrt(U128 n, U128& remainder) {
  U128 root{};
  for (int i = 63; i >= 0; --i) {
    const U128 bit = ShiftLeft({0, 1}, 2 * i);
    const U128 trial = root + bit;
    root = ShiftRight(root, 1);
    if (!(n < trial)) {
      n = n - trial;
      root = root + bit;
    }
  }
  remainder = n;
  return root.Lo;
}

}  // namespace

Extended Sqrt(Extended value) {
  const Unpacked u = Unpack(value);
  if (u.Class == Kind::NaN) return PropagateNaN(value, value, u, u);
  if (u.Class == Kind::Zero) return value;
  if (u.Negative) return DefaultNaN();
  if (u.Class == Kind::Infinite) return value;
  // value = n * 2^(2k) with n of 127 or 128 bits; its root has 64 bits, and one more bit and the
  // remainder decide the rounding (the root of an integer is never a half).
  const int shift = (u.Lsb & 1) == 0 ? 64 : 63;
  U128 remainder;
  const uint64_t root = IntegerSqrt(ShiftLeft({0, u.Significand}, shift), remainder);
  const bool half = U128{0, root} < remainder;  // sqrt(n) > root + 1/2
  return Round(false, {root >> 63, root << 1 | (half ? 1u : 0u)}, (u.Lsb - shift) / 2 - 1,
               !(remainder == U128{}));
}

Extended Abs(Extended value) {
  value.SignExponent &= static_cast<uint16_t>(~SignBit);
  return value;
}

bool IsNegative(Extended value) {
  return (value.SignExponent & SignBit) != 0;
}

bool IsFinite(Extended value) {
  return (value.SignExponent & ExtendedMaxExponent) != ExtendedMaxExponent;
}

bool IsNaN(Extended value) {
  return Unpack(value).Class == Kind::NaN;
}

std::vector<Extended> PowersOfTen(int step, int count) {
  // 10^n = 5^n * 2^n; 5^n is held exactly in 64-bit limbs, least significant first.
  std::vector<uint64_t> power{1};
  std::vector<Extended> result;
  auto multiply = [&power](uint64_t factor) {
    uint64_t carry = 0;
    for (uint64_t& limb : power) {
      const U128 p = Mul64(limb, factor) + U128{0, carry};
      limb = p.Lo;
      carry = p.Hi;
    }
    if (carry != 0) power.push_back(carry);
  };
  for (int k = 0; k < count; ++k) {
    if (k > 0) {
      for (int left = step; left > 0; left -= 27) {  // 5^27 < 2^64
        uint64_t factor = 1;
        for (int i = 0; i < (left < 27 ? left : 27); ++i) factor *= 5;
        multiply(factor);
      }
    }
    // The top 128 bits, and a sticky bit for any set bit below them.
    const std::size_t n = power.size();
    U128 top{0, power[n - 1]};
    int64_t lsb = static_cast<int64_t>(n - 1) * 64;
    bool sticky = false;
    if (n >= 2) {
      top = {power[n - 1], power[n - 2]};
      lsb -= 64;
      for (std::size_t i = 0; i + 2 < n; ++i) sticky = sticky || power[i] != 0;
    }
    result.push_back(Round(false, top, lsb + static_cast<int64_t>(step) * k, sticky));
  }
  return result;
}
