// Binary values in decimal: their exact digits, rounding on those digits, and numbers written as
// C's printf writes them with %.Ng, without the C library (whose printf of a floating-point value
// differs between the systems the program runs on).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "numeric/extended.h"

// Digits * 10^Exponent. Digits has no leading zeros ("0" for zero); trailing zeros may be there.
struct Decimal {
  std::string Digits;
  int64_t Exponent = 0;
};

// The exact value of significand * 2^exponent; Exponent is min(exponent, 0).
Decimal ExactDecimal(uint64_t significand, int64_t exponent);

enum class Ties {
  Up,      // a half goes up (away from zero, for the digits of a magnitude)
  ToEven,  // a half goes to the even digit
};

// Keeps the first `keep` digits (keep >= 1) of a magnitude's digits, rounded on all that follow,
// which become zeros. A carry out of the top digit puts a 1 in front, one digit longer: then it
// returns true.
bool RoundDigits(std::string& digits, std::size_t keep, Ties ties);

// What printf("%.*g", significant, value) writes in the C locale: the value rounded once to that
// many significant digits (ties to even on the exact value), in fixed or exponent form, trailing
// zeros dropped; "-" for a negative sign, negative zero included; "inf", "-inf" and "nan".
// significant is 1 .. 40.
std::string FormatSignificant(Extended value, int significant);
std::string FormatSignificant(double value, int significant);
