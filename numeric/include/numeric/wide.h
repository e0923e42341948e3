// Unsigned 128-bit integers for the floating-point run-time, as two 64-bit halves. Only the full
// product of two 64-bit numbers and the division of 128 by 64 bits differ between compilers: they
// use the compiler's 128-bit integers where it has them, else 32-bit pieces. Defining
// MATRIX_PLANE_PORTABLE_WIDE forces the portable path (the tests build both).
#pragma once

#include <bit>
#include <cstdint>

#if defined(__SIZEOF_INT128__) && !defined(MATRIX_PLANE_PORTABLE_WIDE)
#define MATRIX_PLANE_NATIVE_WIDE 1
#endif

struct U128 {
  uint64_t Hi = 0, Lo = 0;
};

constexpr bool operator==(U128 a, U128 b) {
  return a.Hi == b.Hi && a.Lo == b.Lo;
}
constexpr bool operator<(U128 a, U128 b) {
  return a.Hi < b.Hi || (a.Hi == b.Hi && a.Lo < b.Lo);
}
constexpr U128 operator+(U128 a, U128 b) {
  const uint64_t lo = a.Lo + b.Lo;
  return {a.Hi + b.Hi + (lo < a.Lo ? 1u : 0u), lo};
}
constexpr U128 operator-(U128 a, U128 b) {
  return {a.Hi - b.Hi - (a.Lo < b.Lo ? 1u : 0u), a.Lo - b.Lo};
}
constexpr U128 ShiftLeft(U128 a, int n) {  // 0 <= n < 128
  if (n == 0) return a;
  if (n >= 64) return {a.Lo << (n - 64), 0};
  return {a.Hi << n | a.Lo >> (64 - n), a.Lo << n};
}
constexpr U128 ShiftRight(U128 a, int n) {  // 0 <= n < 128
  if (n == 0) return a;
  if (n >= 64) return {0, a.Hi >> (n - 64)};
  return {a.Hi >> n, a.Lo >> n | a.Hi << (64 - n)};
}
constexpr int BitLength(U128 a) {
  return a.Hi != 0 ? 128 - std::countl_zero(a.Hi) : 64 - std::countl_zero(a.Lo);
}

// The full product a * b.
constexpr U128 Mul64(uint64_t a, uint64_t b) {
#ifdef MATRIX_PLANE_NATIVE_WIDE
  __extension__ typedef unsigned __int128 Native;
  const Native p = static_cast<Native>(a) * b;
  return {static_cast<uint64_t>(p >> 64), static_cast<uint64_t>(p)};
#else
  const uint64_t a0 = a & 0xFFFFFFFF, a1 = a >> 32, b0 = b & 0xFFFFFFFF, b1 = b >> 32;
  const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFF) + (p10 & 0xFFFFFFFF);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xFFFFFFFF)};
#endif
}

// (hi * 2^64 + lo) / d with its remainder; hi < d, so the quotient fits in 64 bits.
constexpr uint64_t Div128By64(uint64_t hi, uint64_t lo, uint64_t d, uint64_t& remainder) {
#ifdef MATRIX_PLANE_NATIVE_WIDE
  __extension__ typedef unsigned __int128 Native;
  const Native n = static_cast<Native>(hi) << 64 | lo;
  remainder = static_cast<uint64_t>(n % d);
  return static_cast<uint64_t>(n / d);
#else
  // Long division in 32-bit digits (Knuth's algorithm D, two quotient digits).
  const int s = std::countl_zero(d);
  d <<= s;
  const uint64_t hiN = s == 0 ? hi : (hi << s) | (lo >> (64 - s));
  const uint64_t loN = lo << s;
  const uint64_t d1 = d >> 32, d0 = d & 0xFFFFFFFF;
  const uint64_t n1 = loN >> 32, n0 = loN & 0xFFFFFFFF;
  auto digit = [&](uint64_t top, uint64_t next) {  // top < d: one digit of top:next / d
    uint64_t q = top / d1, r = top - q * d1;
    while (q > 0xFFFFFFFF || q * d0 > ((r << 32) | next)) {
      --q;
      r += d1;
      if (r > 0xFFFFFFFF) break;
    }
    return q;
  };
  const uint64_t q1 = digit(hiN, n1);
  const uint64_t mid = ((hiN << 32) | n1) - q1 * d;
  const uint64_t q0 = digit(mid, n0);
  remainder = (((mid << 32) | n0) - q0 * d) >> s;
  return (q1 << 32) | q0;
#endif
}
