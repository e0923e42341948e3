// Extended against the x87 unit: every operation on arbitrary operands gives the same bits as the
// hardware's 80-bit long double (NaNs: a NaN for a NaN).
//
// The input is read in records of 21 bytes: an operation byte and two 10-byte operands in the
// format's own layout. The integer bit is set from the exponent, as in every value the program
// makes (the hardware rejects the other encodings as invalid).
#include "numeric/extended.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "long_double.h"

#ifndef MATRIX_PLANE_X87_ORACLE
#error "the x87 unit's long double is the oracle here"
#endif

namespace {

Extended Operand(const uint8_t* bytes) {
  Extended e;
  std::memcpy(&e.Significand, bytes, 8);
  std::memcpy(&e.SignExponent, bytes + 8, 2);
  return WithIntegerBit(e);
}

void Check(long double want, Extended got) {
  if (std::isnan(want)) {
    if (!IsNaN(got)) std::abort();
    return;
  }
  const Extended bits = ToExtended(want);
  if (bits.Significand != got.Significand || bits.SignExponent != got.SignExponent) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  for (; size >= 21; data += 21, size -= 21) {
    const Extended a = Operand(data + 1), b = Operand(data + 11);
    const volatile long double x = FromExtended(a), y = FromExtended(b);
    switch (data[0] % 8) {
      case 0:
        Check(x + y, a + b);
        break;
      case 1:
        Check(x - y, a - b);
        break;
      case 2:
        Check(x * y, a * b);
        break;
      case 3:
        Check(x / y, a / b);
        break;
      case 4:
        Check(std::rint(x), RoundToInteger(a));
        break;
      case 5:
        if ((x < y) != (a < b) || (x == y) != (a == b) || (x <= y) != (a <= b)) std::abort();
        break;
      case 6: {
        const double want = static_cast<double>(x), got = ExtendedToDouble(a);
        if (std::isnan(want) ? !std::isnan(got) : std::memcmp(&want, &got, sizeof want) != 0)
          std::abort();
        break;
      }
      default: {
        double d;
        std::memcpy(&d, data + 1, sizeof d);
        Check(static_cast<long double>(d), ExtendedFromDouble(d));
        int64_t n;
        std::memcpy(&n, data + 11, sizeof n);
        Check(static_cast<long double>(n), ExtendedFromInt(n));
        break;
      }
    }
  }
  return 0;
}
