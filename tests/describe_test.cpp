// The words for a display: matrices whose answers are known exactly, word for word; the numbers of
// many random matrices against an independent computation in long double with the C library's
// functions; and the limits that hold for any entries.
#include "describe/describe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <random>
#include <regex>
#include <string>

namespace {

struct KnownCase {
  double A, B, C, D;
  const char* Short;
  const char* Long;
};

const double Cos30 = 0.8660254037844386;  // the double nearest to sqrt(3) / 2

// sigma1, sigma2 and the angles worked out by hand: the singular values are the square roots of
// the eigenvalues of M M^T, the long axis lies at half the angle of (a^2 + b^2 - c^2 - d^2,
// 2(ac + bd)), and an eigenvector of l is (b, l - a).
const KnownCase KnownCases[] = {
    {Cos30, -0.5, 0.5, Cos30,
     "Matrix 0.866 -0.5 / 0.5 0.866: the unit circle and its image, a circle.",
     "The columns are col1 = (0.866, 0.5) and col2 = (-0.5, 0.866). The unit circle becomes a "
     "circle of radius 1. Areas are multiplied by 1 and orientation is kept. The eigenvalues are "
     "the complex pair 0.866 \u00b1 0.5i: no direction is kept."},
    {0, -1, 1, 0, "Matrix 0 -1 / 1 0: the unit circle and its image, a circle.",
     "The columns are col1 = (0, 1) and col2 = (-1, 0). The unit circle becomes a circle of radius "
     "1. Areas are multiplied by 1 and orientation is kept. The eigenvalues are the complex pair 0 "
     "\u00b1 1i: no direction is kept."},
    // The reflection in the line y = x.
    {0, 1, 1, 0, "Matrix 0 1 / 1 0: the unit circle and its image, a circle.",
     "The columns are col1 = (0, 1) and col2 = (1, 0). The unit circle becomes a circle of radius "
     "1. Areas are multiplied by 1 and orientation is reversed. The eigenvalues are 1 and -1, "
     "which "
     "keep the directions at 45 and -45 degrees."},
    // The shear: sigma = (sqrt 5 +- 1) / 2, the axis at atan(2) / 2 = 31.7 degrees.
    {1, 1, 0, 1, "Matrix 1 1 / 0 1: the unit circle and its image, an ellipse.",
     "The columns are col1 = (1, 0) and col2 = (1, 1). The unit circle becomes an ellipse with "
     "semi-axes 1.62 and 0.618; its long axis points at 31.7 degrees from the positive x axis. "
     "Areas are multiplied by 1 and orientation is kept. The eigenvalue 1 is repeated and keeps "
     "only the direction at 0 degrees."},
    {2, 0, 0, 3, "Matrix 2 0 / 0 3: the unit circle and its image, an ellipse.",
     "The columns are col1 = (2, 0) and col2 = (0, 3). The unit circle becomes an ellipse with "
     "semi-axes 3 and 2; its long axis points at 90 degrees from the positive x axis. Areas are "
     "multiplied by 6 and orientation is kept. The eigenvalues are 3 and 2, which keep the "
     "directions at 90 and 0 degrees."},
    // Rank one: the segment along (1, 2) with half-length |M| = 5; the kernel along (2, -1).
    {1, 2, 2, 4, "Matrix 1 2 / 2 4: the unit circle and its image, a segment.",
     "The columns are col1 = (1, 2) and col2 = (2, 4). The plane collapses onto a line: the unit "
     "circle becomes a segment through the origin with half-length 5, at 63.4 degrees from the "
     "positive x axis. Areas are multiplied by 0. The eigenvalues are 5 and 0: 5 keeps the "
     "direction at 63.4 degrees, and 0 sends the direction at -26.6 degrees to the origin."},
    // Singular as typed, though 2.1 and 3 * 0.7 differ in binary.
    {0.5, 0.7, 1.5, 2.1, "Matrix 0.5 0.7 / 1.5 2.1: the unit circle and its image, a segment.",
     "The columns are col1 = (0.5, 1.5) and col2 = (0.7, 2.1). The plane collapses onto a line: "
     "the "
     "unit circle becomes a segment through the origin with half-length 2.72, at 71.6 degrees from "
     "the positive x axis. Areas are multiplied by 0. The eigenvalues are 2.6 and 0: 2.6 keeps the "
     "direction at 71.6 degrees, and 0 sends the direction at -35.5 degrees to the origin."},
    // Orthogonal rows: the axes of the ellipse are the coordinate axes.
    {1, 2, -1, 0.5, "Matrix 1 2 / -1 0.5: the unit circle and its image, an ellipse.",
     "The columns are col1 = (1, -1) and col2 = (2, 0.5). The unit circle becomes an ellipse with "
     "semi-axes 2.24 and 1.12; its long axis points at 0 degrees from the positive x axis. Areas "
     "are multiplied by 2.5 and orientation is kept. The eigenvalues are the complex pair 0.75 "
     "\u00b1 1.39i: no direction is kept."},
    // Trace 4, determinant 4: the repeated eigenvalue 2 of a matrix that is not triangular.
    {3, 1, -1, 1, "Matrix 3 1 / -1 1: the unit circle and its image, an ellipse.",
     "The columns are col1 = (3, -1) and col2 = (1, 1). The unit circle becomes an ellipse with "
     "semi-axes 3.24 and 1.24; its long axis points at -13.3 degrees from the positive x axis. "
     "Areas are multiplied by 4 and orientation is kept. The eigenvalue 2 is repeated and keeps "
     "only the direction at -45 degrees."},
    {1, 2, 3, 4, "Matrix 1 2 / 3 4: the unit circle and its image, an ellipse.",
     "The columns are col1 = (1, 3) and col2 = (2, 4). The unit circle becomes an ellipse with "
     "semi-axes 5.46 and 0.366; its long axis points at 66.1 degrees from the positive x axis. "
     "Areas are multiplied by 2 and orientation is reversed. The eigenvalues are 5.37 and -0.372, "
     "which keep the directions at 65.4 and -34.5 degrees."},
    {-1, 0, 0, -1, "Matrix -1 0 / 0 -1: the unit circle and its image, a circle.",
     "The columns are col1 = (-1, 0) and col2 = (0, -1). The unit circle becomes a circle of "
     "radius 1. Areas are multiplied by 1 and orientation is kept. The eigenvalue -1 is repeated: "
     "every direction is kept."},
    // Outside the window: the circle of radius 20 misses it altogether; the ellipse only in part.
    {20, 0, 0, 20, "Matrix 20 0 / 0 20: the unit circle and its image, a circle.",
     "The columns are col1 = (20, 0) and col2 = (0, 20). The unit circle becomes a circle of "
     "radius "
     "20. Areas are multiplied by 400 and orientation is kept. The eigenvalue 20 is repeated: "
     "every direction is kept. The picture shows -10 to 10 on each axis: the whole circle lies "
     "outside it, and so do the ends of col1 and col2."},
    {12, 0, 0, 0.5, "Matrix 12 0 / 0 0.5: the unit circle and its image, an ellipse.",
     "The columns are col1 = (12, 0) and col2 = (0, 0.5). The unit circle becomes an ellipse with "
     "semi-axes 12 and 0.5; its long axis points at 0 degrees from the positive x axis. Areas are "
     "multiplied by 6 and orientation is kept. The eigenvalues are 12 and 0.5, which keep the "
     "directions at 0 and 90 degrees. The picture shows -10 to 10 on each axis: part of the "
     "ellipse lies outside it, and so does the end of col1."},
    // Both columns inside, yet the image reaches x = |(6, 9)| = 10.8.
    {6, 9, 0, 1, "Matrix 6 9 / 0 1: the unit circle and its image, an ellipse.",
     "The columns are col1 = (6, 0) and col2 = (9, 1). The unit circle becomes an ellipse with "
     "semi-axes 10.8 and 0.553; its long axis points at 4.41 degrees from the positive x axis. "
     "Areas are multiplied by 6 and orientation is kept. The eigenvalues are 6 and 1, which keep "
     "the directions at 0 and -29.1 degrees. The picture shows -10 to 10 on each axis: part of the "
     "ellipse lies outside it."},
    // Huge and tiny entries: squares and determinants far beyond the doubles.
    {1e300, 1e300, -1e300, 1e300,
     "Matrix 1e+300 1e+300 / -1e+300 1e+300: the unit circle and its image, a circle.",
     "The columns are col1 = (1e+300, -1e+300) and col2 = (1e+300, 1e+300). The unit circle "
     "becomes a circle of radius 1.41e+300. Areas are multiplied by 2e+600 and orientation is "
     "kept. The eigenvalues are the complex pair 1e+300 \u00b1 1e+300i: no direction is kept. The "
     "picture shows -10 to 10 on each axis: the whole circle lies outside it, and so do the ends "
     "of "
     "col1 and col2."},
    {1e-300, 0, 0, 1e-300, "Matrix 1e-300 0 / 0 1e-300: the unit circle and its image, a circle.",
     "The columns are col1 = (1e-300, 0) and col2 = (0, 1e-300). The unit circle becomes a circle "
     "of radius 1e-300. Areas are multiplied by 1e-600 and orientation is kept. The eigenvalue "
     "1e-300 is repeated: every direction is kept."},
    {1e300, 0, 0, 1e-300, "Matrix 1e+300 0 / 0 1e-300: the unit circle and its image, an ellipse.",
     "The columns are col1 = (1e+300, 0) and col2 = (0, 1e-300). The unit circle becomes an "
     "ellipse with semi-axes 1e+300 and 1e-300; its long axis points at 0 degrees from the "
     "positive x axis. Areas are multiplied by 1 and orientation is kept. The eigenvalues are "
     "1e+300 and 1e-300, which keep the directions at 0 and 90 degrees. The picture shows -10 to "
     "10 on each axis: part of the ellipse lies outside it, and so does the end of col1."},
    // Negative zeros are shown as the labels show them; nothing computed comes out as "-0".
    {-0.0, 1, -1, -0.0, "Matrix -0 1 / -1 -0: the unit circle and its image, a circle.",
     "The columns are col1 = (-0, -1) and col2 = (1, -0). The unit circle becomes a circle of "
     "radius 1. Areas are multiplied by 1 and orientation is kept. The eigenvalues are the complex "
     "pair 0 \u00b1 1i: no direction is kept."},
    {-0.0, -0.0, -0.0, 1, "Matrix -0 -0 / -0 1: the unit circle and its image, a segment.",
     "The columns are col1 = (-0, -0) and col2 = (-0, 1). The plane collapses onto a line: the "
     "unit "
     "circle becomes a segment through the origin with half-length 1, at 90 degrees from the "
     "positive x axis. Areas are multiplied by 0. The eigenvalues are 1 and 0: 1 keeps the "
     "direction at 90 degrees, and 0 sends the direction at 0 degrees to the origin."},
    {0, 1, 0, 0, "Matrix 0 1 / 0 0: the unit circle and its image, a segment.",
     "The columns are col1 = (0, 0) and col2 = (1, 0). The plane collapses onto a line: the unit "
     "circle becomes a segment through the origin with half-length 1, at 0 degrees from the "
     "positive x axis. Areas are multiplied by 0. The eigenvalue 0 is repeated: the direction at 0 "
     "degrees is sent to the origin."},
    // The program ends at four zeros and never shows them; the words are still true.
    {0, 0, 0, 0, "Matrix 0 0 / 0 0: the unit circle and its image, a point.",
     "The columns are col1 = (0, 0) and col2 = (0, 0). The whole plane collapses onto the origin: "
     "the unit circle becomes a single point. Areas are multiplied by 0. The eigenvalue 0 is "
     "repeated: every vector is sent to the origin."},
};

TEST(DescribeTest, MatricesWithKnownAnswers) {
  for (const KnownCase& c : KnownCases) {
    EXPECT_EQ(ShortDescription(c.A, c.B, c.C, c.D), c.Short);
    EXPECT_EQ(LongDescription(c.A, c.B, c.C, c.D), c.Long) << c.Short;
  }
}

// --- Against long double and the C library ---

double Parse(const std::string& text, const std::string& pattern, std::size_t group = 1) {
  static std::map<std::string, std::regex> compiled;
  auto found = compiled.find(pattern);
  if (found == compiled.end()) found = compiled.emplace(pattern, std::regex(pattern)).first;
  std::smatch match;
  if (!std::regex_search(text, match, found->second)) {
    ADD_FAILURE() << "no \"" << pattern << "\" in: " << text;
    return std::numeric_limits<double>::quiet_NaN();
  }
  return std::strtod(match[group].str().c_str(), nullptr);
}

const char* const NumberPattern = "(-?[0-9.]+(?:e[-+][0-9]+)?)";

// Three significant digits: within half a unit of the third.
void ExpectThreeDigits(double shown, long double exact, const std::string& what,
                       const std::string& text) {
  EXPECT_LE(std::fabs(shown - static_cast<double>(exact)),
            static_cast<double>(std::fabs(exact)) * 0.0051 + 1e-300)
      << what << " is " << static_cast<double>(exact) << " in: " << text;
}

// A line direction's angle, compared modulo 180 degrees, within 0.05 degrees (its rounding) plus
// what the rounding of the entries can move it.
void ExpectLineAngle(double shown, long double exact, const std::string& what,
                     const std::string& text) {
  long double difference = std::fmod(std::fabs(shown - exact), 180.0L);
  if (difference > 90) difference = 180 - difference;
  EXPECT_LE(static_cast<double>(difference), 0.051 + std::fabs(exact) * 0.0051)
      << what << " in: " << text;
}

// Entries typed with one to three digits, from -12 to 12; near the boundaries between kinds
// (circle or ellipse, one eigenvalue or two, singular or not) the case is left out, since there
// the rounding of the entries decides.
TEST(DescribeTest, NumbersAgreeWithTheCLibrary) {
  std::mt19937_64 random(20);
  std::uniform_int_distribution<int> digits(-120, 120);
  int checked = 0;
  for (int i = 0; i < 4000; ++i) {
    long double e[4];
    double entry[4];
    for (int k = 0; k < 4; ++k) {
      const int scale = static_cast<int>(random() % 3);  // 12, 1.2 or 0.12 at most
      entry[k] = digits(random) / std::pow(10.0, scale);
      e[k] = entry[k];
    }
    const long double a = e[0], b = e[1], c = e[2], d = e[3];
    const long double det = a * d - b * c;
    const long double sum = a * a + b * b + c * c + d * d;
    const long double gap = std::sqrt(std::max(0.0L, sum * sum - 4 * det * det));
    const long double sigma1 = std::sqrt((sum + gap) / 2);
    const long double sigma2 = std::sqrt(std::max(0.0L, (sum - gap) / 2));
    const long double trace = a + d;
    const long double discriminant = (a - d) * (a - d) / 4 + b * c;
    if (sigma1 == 0 || std::fabs(det) < 1e-6L * sum || sigma1 - sigma2 < 0.01L * sigma1 ||
        std::fabs(discriminant) < 1e-6L * sum)
      continue;
    ++checked;
    const std::string text = LongDescription(entry[0], entry[1], entry[2], entry[3]);

    const std::string n = NumberPattern;
    ExpectThreeDigits(Parse(text, "semi-axes " + n), sigma1, "sigma1", text);
    ExpectThreeDigits(Parse(text, "semi-axes " + n + " and " + n, 2), sigma2, "sigma2", text);
    const long double axis = std::atan2(2 * (a * c + b * d), a * a + b * b - c * c - d * d) / 2;
    ExpectLineAngle(Parse(text, "points at " + n), axis * 180 / std::acos(-1.0L), "axis", text);
    ExpectThreeDigits(Parse(text, "multiplied by " + n), std::fabs(det), "|det|", text);
    EXPECT_NE(text.find(det > 0 ? "orientation is kept" : "orientation is reversed"),
              std::string::npos)
        << text;
    if (discriminant < 0) {
      ExpectThreeDigits(Parse(text, "complex pair " + n), trace / 2, "p", text);
      ExpectThreeDigits(Parse(text, "\u00b1 " + n + "i"), std::sqrt(-discriminant), "q", text);
      continue;
    }
    const long double l1 = trace / 2 + std::sqrt(discriminant);
    const long double l2 = trace / 2 - std::sqrt(discriminant);
    const std::string pair = "eigenvalues are " + n + " and " + n;
    ExpectThreeDigits(Parse(text, pair), l1, "l1", text);
    ExpectThreeDigits(Parse(text, pair, 2), l2, "l2", text);
    // The directions: M v = l v for the unit vector v at the angle shown, to within what the
    // rounding of the angle to three digits allows.
    const std::string angles = "directions at " + n + " and " + n + " degrees";
    const long double radians = std::acos(-1.0L) / 180;
    for (int k = 0; k < 2; ++k) {
      const long double l = k == 0 ? l1 : l2;
      const long double theta = Parse(text, angles, static_cast<std::size_t>(k) + 1) * radians;
      const long double x = std::cos(theta), y = std::sin(theta);
      const long double residual = std::hypot(a * x + b * y - l * x, c * x + d * y - l * y);
      const long double rounding = (0.051L + std::fabs(theta / radians) * 0.0051L) * radians;
      EXPECT_LE(static_cast<double>(residual), static_cast<double>(2 * sigma1 * rounding))
          << "direction of " << static_cast<double>(l) << " in: " << text;
    }
  }
  EXPECT_GT(checked, 3000);
}

// --- For any entries ---

TEST(DescribeTest, AnyEntriesGiveShortTrueSentences) {
  std::mt19937_64 random(21);
  const double specials[] = {0.0,
                             -0.0,
                             1.0,
                             -1.0,
                             10.0,
                             5e-324,
                             -2.2250738585072014e-308,
                             std::numeric_limits<double>::max(),
                             -std::numeric_limits<double>::max(),
                             1e300,
                             1e-300,
                             std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
  for (int i = 0; i < 20000; ++i) {
    double m[4];
    for (double& entry : m) {
      const uint64_t r = random();
      entry = r % 3 == 0 ? specials[r / 3 % std::size(specials)] : std::bit_cast<double>(random());
    }
    const std::string shortText = ShortDescription(m[0], m[1], m[2], m[3]);
    const std::string longText = LongDescription(m[0], m[1], m[2], m[3]);
    ASSERT_LE(shortText.size(), ShortDescriptionLimit) << shortText;
    ASSERT_EQ(shortText.back(), '.') << shortText;
    ASSERT_EQ(longText.back(), '.') << longText;
    bool finite = true;
    for (double entry : m) finite = finite && std::isfinite(entry);
    if (finite) {
      ASSERT_EQ(longText.find("nan"), std::string::npos) << longText;
      ASSERT_EQ(longText.find("inf"), std::string::npos) << longText;
      ASSERT_EQ(longText.find("-0 degrees"), std::string::npos) << longText;
    }
    // ASCII, but for the "±" of a complex pair.
    for (std::size_t k = 0; k < longText.size(); ++k) {
      const auto byte = static_cast<unsigned char>(longText[k]);
      if (byte < 0x80) continue;
      ASSERT_EQ(longText.compare(k, 2, "\u00b1"), 0) << longText;
      ++k;
    }
  }
}

}  // namespace
