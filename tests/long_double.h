// The hardware's long double and Extended, for tests. On x86-64 long double is the 80-bit format
// itself, the oracle that Extended is held to, and these copy the bits. Elsewhere they convert
// exactly every value of at most 64 significant bits in the 80-bit range, which is all that tests
// carry in a long double there.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstring>
#include <ostream>

#include "numeric/extended.h"

#if LDBL_MANT_DIG == 64 && (defined(__x86_64__) || defined(__i386__))
#define MATRIX_PLANE_X87_ORACLE 1
#endif

// False where long double has the 80-bit format but is computed with fewer bits (valgrind carries
// out x87 arithmetic in 53): the hardware is then no oracle.
inline bool LongDoubleKeepsAllBits() {
  volatile long double one = 1, lastBit = 0x1p-63L;
  return one + lastBit != one;
}

inline Extended ToExtended(long double x) {
#ifdef MATRIX_PLANE_X87_ORACLE
  unsigned char bytes[sizeof x];
  std::memcpy(bytes, &x, sizeof x);
  Extended e;
  std::memcpy(&e.Significand, bytes, 8);
  std::memcpy(&e.SignExponent, bytes + 8, 2);
  return e;
#else
  const bool negative = std::signbit(x);
  if (std::isnan(x)) return ExtendedFromDouble(static_cast<double>(x));
  if (std::isinf(x) || x == 0) return ExtendedFromDouble(static_cast<double>(x));
  int exponent = 0;
  const long double fraction = std::frexp(std::fabs(x), &exponent);
  const auto significand = static_cast<uint64_t>(std::ldexp(fraction, 64));
  return ExtendedFromParts(negative, significand, exponent - 64);
#endif
}

inline long double FromExtended(Extended e) {
#ifdef MATRIX_PLANE_X87_ORACLE
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &e.Significand, 8);
  std::memcpy(bytes + 8, &e.SignExponent, 2);
  long double x;
  std::memcpy(&x, bytes, sizeof x);
  return x;
#else
  if (IsNaN(e) || !IsFinite(e)) return static_cast<long double>(ExtendedToDouble(e));
  const int biased = e.SignExponent & ExtendedMaxExponent;
  const long double magnitude =
      std::ldexp(static_cast<long double>(e.Significand), (biased == 0 ? 1 : biased) - 16383 - 63);
  return IsNegative(e) ? -magnitude : magnitude;
#endif
}

// The integer bit as the exponent has it in every value the program makes: set, but clear for zero
// and denormals (the hardware rejects the other encodings as invalid).
inline Extended WithIntegerBit(Extended e) {
  constexpr uint64_t IntegerBit = uint64_t{1} << 63;
  e.Significand = (e.SignExponent & ExtendedMaxExponent) == 0 ? e.Significand & ~IntegerBit
                                                              : e.Significand | IntegerBit;
  return e;
}

inline std::ostream& operator<<(std::ostream& out, Extended e) {
  return out << static_cast<double>(FromExtended(e));
}
