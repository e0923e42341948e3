// atan t for 0 < t < 1: above tan 15 degrees the identity atan t = 30 degrees + atan u with
// u = (t sqrt 3 - 1) / (t + sqrt 3) brings the argument within tan 15 degrees (0.268), where the
// series u - u^3/3 + u^5/5 - ... has reached 2^-68 of its sum after 18 terms.
#include "numeric/angle.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

constexpr std::size_t Terms = 18;

struct Constants {
  Extended Zero, One, Thirty, FortyFive, Ninety, OneEighty;
  Extended TanFifteen;  // 2 - sqrt 3
  Extended SquareRootThree;
  Extended DegreesPerRadian;
  std::array<Extended, Terms> InverseOdd;  // 1 / (2k + 1)
};

const Constants& TheConstants() {
  static const Constants c = [] {
    Constants k;
    k.One = ExtendedFromInt(1);
    k.Thirty = ExtendedFromInt(30);
    k.FortyFive = ExtendedFromInt(45);
    k.Ninety = ExtendedFromInt(90);
    k.OneEighty = ExtendedFromInt(180);
    k.SquareRootThree = Sqrt(ExtendedFromInt(3));
    k.TanFifteen = ExtendedFromInt(2) - k.SquareRootThree;
    // pi rounded to the 64-bit significand.
    const Extended pi = ExtendedFromParts(false, 0xC90FDAA22168C235, -62);
    k.DegreesPerRadian = k.OneEighty / pi;
    for (std::size_t i = 0; i < Terms; ++i)
      k.InverseOdd[i] = k.One / ExtendedFromInt(static_cast<int64_t>(2 * i + 1));
    return k;
  }();
  return c;
}

// atan t in degrees for 0 < t < 1.
Extended ArcTangentDegrees(Extended t) {
  const Constants& k = TheConstants();
  Extended base = k.Zero;
  if (t > k.TanFifteen) {
    t = (t * k.SquareRootThree - k.One) / (t + k.SquareRootThree);
    base = k.Thirty;
  }
  const Extended z = t * t;
  Extended sum = k.InverseOdd[Terms - 1];
  for (std::size_t i = Terms - 1; i-- > 0;) sum = k.InverseOdd[i] - z * sum;
  return base + t * sum * k.DegreesPerRadian;
}

}  // namespace

Extended AngleInDegrees(Extended y, Extended x) {
  const Constants& k = TheConstants();
  const Extended ax = Abs(x), ay = Abs(y);
  if (ay == k.Zero) return IsNegative(x) && ax != k.Zero ? k.OneEighty : k.Zero;
  Extended angle;  // of (|x|, |y|), in [0, 90]
  if (ax == k.Zero) {
    angle = k.Ninety;
  } else if (ax == ay) {
    angle = k.FortyFive;
  } else if (ay < ax) {
    angle = ArcTangentDegrees(ay / ax);
  } else {
    angle = k.Ninety - ArcTangentDegrees(ax / ay);
  }
  if (IsNegative(x)) angle = k.OneEighty - angle;
  return IsNegative(y) ? -angle : angle;
}
