// Everything is computed in the extended format, whose range holds the products of any doubles
// (entries up to 1.8e308 square to 3e616, and 1e-300 to 1e-600), so nothing overflows or
// underflows on the way and no scaling is needed; and since that format is done in integers, the
// same bits come out everywhere.
//
// The singular values come from the split M = [E+F, G-H; G+H, E-F] (E, F, G, H the halves of
// a+d, a-d, c+b, c-b) into a multiple of a rotation and one of a reflection: sigma1 = Q + R and
// sigma2 = |Q - R| with Q = |(E, H)| and R = |(F, G)| (sigma2 is taken as |det| / sigma1, which
// does not cancel).
#include "describe/describe.h"

#include <initializer_list>
#include <string_view>
#include <utility>

#include "numeric/angle.h"
#include "numeric/decimal.h"
#include "numeric/extended.h"

namespace {

const Extended Zero{};
const Extended Half = ExtendedFromParts(false, 1, -1);
const Extended Ten = ExtendedFromInt(10);
const Extended Hundred = ExtendedFromInt(100);
// The entries are typed in decimal and held in binary, each within 2^-53 of what was typed: a
// determinant or discriminant within a few such units of the terms it is made of may be zero for
// what was typed (0.5 0.7 / 1.5 2.1 is singular, its binary entries are not), and counts as zero.
const Extended Tolerance = ExtendedFromParts(false, 1, -50);

struct Entries {
  Extended A, B, C, D;
};

enum class Shape { Point, Segment, Circle, Ellipse };

struct Image {
  Shape Kind = Shape::Point;
  Extended Sigma1, Sigma2;  // the semi-axes, sigma1 >= sigma2
  Extended Axis;            // degrees: the long axis, or the segment
  Extended Determinant;     // 0 when it is zero to within the tolerance
};

enum class EigenKind { TwoReal, Repeated, Complex };

struct Eigenvalues {
  EigenKind Kind = EigenKind::Repeated;
  Extended First, Second;            // two real ones (First > Second); the repeated one; p and q
  Extended FirstAngle, SecondAngle;  // the directions they keep, degrees
  bool EveryDirection = false;       // repeated, and the matrix that multiple of the identity
};

// The sentences are patterns with '%' for each number: a string assembled of many pieces costs
// the web page far more code than one filled in.
std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> parts) {
  std::string text;
  const std::string_view* part = parts.begin();
  for (char c : pattern) {
    if (c == '%' && part != parts.end())
      text += *part++;
    else
      text += c;
  }
  return text;
}

std::string Number(Extended value) {
  return FormatSignificant(value == Zero ? Zero : value, 3);  // no "-0" from a computation
}

std::string Entry(double value) {
  return FormatSignificant(value, 3);  // as held, a negative zero too (the labels show it)
}

// An angle in (-90, 90]: one that rounds to -90 is the same line as 90.
std::string LineAngleText(Extended degrees) {
  const std::string text = Number(degrees);
  return text == "-90" ? "90" : text;
}

bool IsZero(Extended value) {
  return value == Zero;
}

// The angle of the line through the origin along (x, y), in (-90, 90].
Extended LineAngle(Extended x, Extended y) {
  if (IsNegative(x) ? !IsZero(x) : IsZero(x) && IsNegative(y)) {
    x = -x;
    y = -y;
  }
  return AngleInDegrees(y, x);
}

Extended SquaredLength(Extended x, Extended y) {
  return x * x + y * y;
}

// The direction that the real eigenvalue l keeps: a row of M - lI turned by a right angle, the
// longer of the two (the rows are parallel, and one of them may be zero).
Extended KeptDirection(const Entries& m, Extended l) {
  const Extended x1 = m.B, y1 = l - m.A;  // from the row (a - l, b)
  const Extended x2 = l - m.D, y2 = m.C;  // from the row (c, d - l)
  return SquaredLength(x1, y1) < SquaredLength(x2, y2) ? LineAngle(x2, y2) : LineAngle(x1, y1);
}

// x + y, or 0 when that is zero to within the rounding of typed entries.
Extended SumOrZero(Extended x, Extended y) {
  const Extended sum = x + y;
  return Abs(sum) <= (Abs(x) + Abs(y)) * Tolerance ? Zero : sum;
}

Image ImageOfTheUnitCircle(const Entries& m) {
  const Extended e = (m.A + m.D) * Half, f = (m.A - m.D) * Half;
  const Extended g = (m.C + m.B) * Half, h = (m.C - m.B) * Half;
  Image image;
  image.Determinant = SumOrZero(m.A * m.D, -(m.B * m.C));
  image.Sigma1 = Sqrt(e * e + h * h) + Sqrt(f * f + g * g);
  if (IsZero(image.Sigma1)) return image;  // the zero matrix: a point
  // sigma1 * sigma2 = |det|, without the cancellation of Q - R.
  image.Sigma2 = Abs(image.Determinant) / image.Sigma1;
  // The long axis is the eigenvector of M M^T of the larger eigenvalue, at half the angle of
  // (a^2 + b^2 - c^2 - d^2, 2 (ac + bd)).
  const Extended rows = SumOrZero(SquaredLength(m.A, m.B), -SquaredLength(m.C, m.D));
  const Extended product = SumOrZero(m.A * m.C, m.B * m.D);
  image.Axis = AngleInDegrees(product + product, rows) * Half;
  if (IsZero(image.Determinant)) {
    image.Kind = Shape::Segment;
  } else if (Number(image.Sigma1) == Number(image.Sigma2)) {
    image.Kind = Shape::Circle;
  } else {
    image.Kind = Shape::Ellipse;
  }
  return image;
}

// Two real eigenvalues l1 > l2 with their directions.
Eigenvalues TwoReal(const Entries& m, Extended l1, Extended l2) {
  if (l1 < l2) std::swap(l1, l2);
  return {EigenKind::TwoReal, l1, l2, KeptDirection(m, l1), KeptDirection(m, l2), false};
}

Eigenvalues Repeated(const Entries& m, Extended l) {
  Eigenvalues e{EigenKind::Repeated, l, l, KeptDirection(m, l), Zero, false};
  e.EveryDirection = IsZero(m.B) && IsZero(m.C);
  return e;
}

// The roots of l^2 - (a + d) l + det.
Eigenvalues EigenvaluesOf(const Entries& m, const Image& image) {
  // A triangular matrix has its diagonal entries, exactly.
  if (IsZero(m.B) || IsZero(m.C)) {
    return m.A == m.D ? Repeated(m, m.A) : TwoReal(m, m.A, m.D);
  }
  const Extended p = (m.A + m.D) * Half;
  const Extended determinant = image.Determinant;
  if (IsZero(determinant)) {
    if (IsZero(p)) return Repeated(m, Zero);
    // The trace keeps the line that the plane collapses onto; 0 sends the kernel to the origin.
    const Extended trace = p + p, kernel = KeptDirection(m, Zero);
    if (IsNegative(trace)) return {EigenKind::TwoReal, Zero, trace, kernel, image.Axis, false};
    return {EigenKind::TwoReal, trace, Zero, image.Axis, kernel, false};
  }
  // (l - p)^2 = ((a - d) / 2)^2 + bc, which has no cancellation where the trace is large.
  const Extended f = (m.A - m.D) * Half;
  const Extended bc = m.B * m.C;
  const Extended discriminant = f * f + bc;
  if (Abs(discriminant) <= (Abs(f) * (Abs(m.A) + Abs(m.D)) + Abs(bc)) * Tolerance) {
    return Repeated(m, p);
  }
  if (IsNegative(discriminant)) {
    return {EigenKind::Complex, p, Sqrt(-discriminant), Zero, Zero, false};
  }
  // The larger in magnitude from the sum, the other from the product of the two.
  const Extended root = Sqrt(discriminant);
  const Extended larger = IsNegative(p) ? p - root : p + root;
  return TwoReal(m, larger, determinant / larger);
}

const char* ShapeNoun(Shape shape) {
  switch (shape) {
    case Shape::Point:
      return "point";
    case Shape::Segment:
      return "segment";
    case Shape::Circle:
      return "circle";
    case Shape::Ellipse:
      break;
  }
  return "ellipse";
}

std::string ShapeName(Shape shape) {
  return Fill(shape == Shape::Ellipse ? "an %" : "a %", {ShapeNoun(shape)});
}

std::string ImageSentence(const Image& image) {
  switch (image.Kind) {
    case Shape::Point:
      return "The whole plane collapses onto the origin: the unit circle becomes a single point.";
    case Shape::Segment:
      return Fill(
          "The plane collapses onto a line: the unit circle becomes a segment through the origin "
          "with half-length %, at % degrees from the positive x axis.",
          {Number(image.Sigma1), LineAngleText(image.Axis)});
    case Shape::Circle:
      return Fill("The unit circle becomes a circle of radius %.", {Number(image.Sigma1)});
    case Shape::Ellipse:
      break;
  }
  return Fill(
      "The unit circle becomes an ellipse with semi-axes % and %; its long axis points at % "
      "degrees from the positive x axis.",
      {Number(image.Sigma1), Number(image.Sigma2), LineAngleText(image.Axis)});
}

std::string AreaSentence(Extended determinant) {
  const std::string area = Number(Abs(determinant));
  if (IsZero(determinant)) return Fill("Areas are multiplied by %.", {area});
  return Fill("Areas are multiplied by % and orientation is %",
              {area, IsNegative(determinant) ? "reversed." : "kept."});
}

std::string EigenSentence(const Eigenvalues& e) {
  if (e.Kind == EigenKind::Complex) {
    return Fill("The eigenvalues are the complex pair % \u00b1 %i: no direction is kept.",
                {Number(e.First), Number(e.Second)});
  }
  if (e.Kind == EigenKind::Repeated) {
    const std::string l = Number(e.First);
    if (IsZero(e.First)) {
      if (e.EveryDirection)
        return "The eigenvalue 0 is repeated: every vector is sent to the origin.";
      return Fill("The eigenvalue 0 is repeated: the direction at % degrees is sent to the origin.",
                  {LineAngleText(e.FirstAngle)});
    }
    if (e.EveryDirection)
      return Fill("The eigenvalue % is repeated: every direction is kept.", {l});
    return Fill("The eigenvalue % is repeated and keeps only the direction at % degrees.",
                {l, LineAngleText(e.FirstAngle)});
  }
  const std::string l1 = Number(e.First), l2 = Number(e.Second);
  const std::string a1 = LineAngleText(e.FirstAngle), a2 = LineAngleText(e.SecondAngle);
  // A zero eigenvalue keeps no direction: it sends one to the origin.
  if (IsZero(e.First) || IsZero(e.Second)) {
    const bool firstZero = IsZero(e.First);
    const std::string& kept = firstZero ? l2 : l1;
    return Fill(
        "The eigenvalues are % and 0: % keeps the direction at % degrees, and 0 sends the "
        "direction at % degrees to the origin.",
        {kept, kept, firstZero ? a2 : a1, firstZero ? a1 : a2});
  }
  if (l1 == l2) {
    return Fill(
        "The eigenvalues are two real numbers close to %, which keep the directions at % and % "
        "degrees.",
        {l1, a1, a2});
  }
  return Fill("The eigenvalues are % and %, which keep the directions at % and % degrees.",
              {l1, l2, a1, a2});
}

// The picture shows the window of -10 to 10 on both axes.
std::string OutsideSentence(const Entries& m, const Image& image) {
  // The image reaches x = |(a, b)| and y = |(c, d)| at its farthest; col1 and col2 are its points
  // at angles 0 and 90.
  const bool imageOut = SquaredLength(m.A, m.B) > Hundred || SquaredLength(m.C, m.D) > Hundred;
  if (!imageOut) return "";
  const bool col1Out = Abs(m.A) > Ten || Abs(m.C) > Ten;
  const bool col2Out = Abs(m.B) > Ten || Abs(m.D) > Ten;
  // The curve misses the window altogether when the window lies inside it: when the corners
  // (10, 10) and (10, -10) are inside, |adj(M) p| < |det| for each.
  bool wholly = false;
  if (!IsZero(image.Determinant)) {
    const Extended det2 = image.Determinant * image.Determinant;
    wholly = SquaredLength(m.D - m.B, m.A - m.C) * Hundred < det2 &&
             SquaredLength(m.D + m.B, m.A + m.C) * Hundred < det2;
  }
  const char* more = col1Out && col2Out ? ", and so do the ends of col1 and col2."
                     : col1Out          ? ", and so does the end of col1."
                     : col2Out          ? ", and so does the end of col2."
                                        : ".";
  return Fill("The picture shows -10 to 10 on each axis: %% lies outside it%",
              {wholly ? "the whole " : "part of the ", ShapeNoun(image.Kind), more});
}

Entries EntriesOf(double a, double b, double c, double d) {
  return {ExtendedFromDouble(a), ExtendedFromDouble(b), ExtendedFromDouble(c),
          ExtendedFromDouble(d)};
}

bool AllFinite(const Entries& m) {
  return IsFinite(m.A) && IsFinite(m.B) && IsFinite(m.C) && IsFinite(m.D);
}

std::string MatrixText(double a, double b, double c, double d) {
  return Fill("Matrix % % / % %", {Entry(a), Entry(b), Entry(c), Entry(d)});
}

}  // namespace

std::string ShortDescription(double a, double b, double c, double d) {
  const Entries m = EntriesOf(a, b, c, d);
  if (!AllFinite(m)) return Fill("%: an entry is not a finite number.", {MatrixText(a, b, c, d)});
  return Fill("%: the unit circle and its image, %.",
              {MatrixText(a, b, c, d), ShapeName(ImageOfTheUnitCircle(m).Kind)});
}

std::string LongDescription(double a, double b, double c, double d) {
  const std::string columns = Fill("The columns are col1 = (%, %) and col2 = (%, %).",
                                   {Entry(a), Entry(c), Entry(b), Entry(d)});
  const Entries m = EntriesOf(a, b, c, d);
  if (!AllFinite(m)) return Fill("% An entry is not a finite number.", {columns});
  const Image image = ImageOfTheUnitCircle(m);
  const std::string outside = OutsideSentence(m, image);
  return Fill(outside.empty() ? "% % % %" : "% % % % %",
              {columns, ImageSentence(image), AreaSentence(image.Determinant),
               EigenSentence(EigenvaluesOf(m, image)), outside});
}
