// Text to a real: the syntax, the range and the rounding of the 80-bit method.
#include "numeric/convert_real.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

double Convert(const std::string& token) {
  double value = 123.0;
  EXPECT_TRUE(ConvertReal(token, value)) << token;
  return value;
}

double Strtod(const char* text) {
  return std::strtod(text, nullptr);
}

// --- Syntax ---

struct ValidCase {
  const char* Token;
  double Value;
};

TEST(ConvertRealTest, AcceptsEveryFormOfTheSyntax) {
  const ValidCase cases[] = {
      {".", 0.0},      {"5.", 5.0},        {".5", 0.5},
      {"+5", 5.0},     {"1.5E-3", 0.0015}, {"1E$10", 1e16},
      {"1e$10", 1e16}, {"1E$a", 1e10},     {"1e$Ff", 1e255},
      {"1E+$A", 1e10}, {"1e-$A", 1e-10},   {"1E$0", 1.0},
      {"-5", -5.0},    {"0e3", 0.0},       {"007", 7.0},
      {"1e+2", 100.0}, {"1e0004", 1e4},    {"2.5e-0", 2.5},
      {"+.", 0.0},     {".e1", 0.0},  // the point alone is a mantissa, so an exponent may follow it
  };
  for (const ValidCase& c : cases) {
    EXPECT_EQ(Convert(c.Token), c.Value) << c.Token;
  }
}

TEST(ConvertRealTest, RejectsMalformedTokens) {
  const char* cases[] = {
      "1,5", "1.5x", "1.2.3", "e5",   "1e",    "1E+",  "--5",  "",       "+",    "-",
      "+-5", "E",    "1e$",   "1E$g", "1E$-A", "1e-$", "1ee5", "1e5.",   "5..",  "1e 5",
      "$10", "0x10", "1e5e",  "inf",  "nan",   "5 ",   " 5",   "1E$1.0", "\xe9",
  };
  for (const char* token : cases) {
    double value = 123.0;
    EXPECT_FALSE(ConvertReal(token, value)) << token;
    EXPECT_EQ(value, 0.0) << token;
  }
}

TEST(ConvertRealTest, ExponentLimitIsOnTheWrittenExponent) {
  double value;
  EXPECT_FALSE(ConvertReal("1e4999", value));
  EXPECT_FALSE(ConvertReal("1e-4999", value));  // even though its value would simply be 0
  EXPECT_FALSE(ConvertReal("1e$1387", value));  // 4999
  EXPECT_FALSE(ConvertReal("0e4999", value));
  EXPECT_FALSE(ConvertReal("1e99999999999999999999999", value));  // no overflow into range
  EXPECT_EQ(Convert("1e-4998"), 0.0);
  EXPECT_EQ(Convert("0e4998"), 0.0);
  // Fraction digits move the scale past the limit, but the written exponent is within it.
  EXPECT_EQ(Convert(".1e-4998"), 0.0);
}

// --- Range ---

TEST(ConvertRealTest, BeyondTheDoubleRangeIsInvalid) {
  const char* cases[] = {
      "1e400",
      "-1e309",
      "1.7976931348623159e308",
      "1e4932",   // finite in 80 bits, not as a double
      "1E$1386",  // 1e4998: beyond 80 bits as well
      "1e4933",
      "123456789012345678901234567890e4970",
      ".00000000000000000000000000000000000000000000000000000001e4998",  // 1e4942
  };
  for (const char* token : cases) {
    double value;
    EXPECT_FALSE(ConvertReal(token, value)) << token;
  }
  // The largest double and a value that still rounds down to it.
  EXPECT_EQ(Convert("1.7976931348623157e308"), DBL_MAX);
  EXPECT_EQ(Convert("1.7976931348623158e308"), DBL_MAX);
  EXPECT_EQ(Convert("-1.7976931348623158e308"), -DBL_MAX);
}

TEST(ConvertRealTest, TinyValuesBecomeDenormalsOrZero) {
  EXPECT_EQ(Convert("2.2250738585072014e-308"), DBL_MIN);
  EXPECT_EQ(Convert("2.2250738585072009e-308"), std::nextafter(DBL_MIN, 0.0));  // largest denormal
  EXPECT_EQ(Convert("4.9e-324"), DBL_TRUE_MIN);
  // Half the smallest denormal is 2.4703282292062327208...e-324: one rounding, on the right side.
  EXPECT_EQ(Convert("2.4703282292062328e-324"), DBL_TRUE_MIN);
  EXPECT_EQ(Convert("2.4703282292062327e-324"), 0.0);
  EXPECT_EQ(Convert("1e-400"), 0.0);
  EXPECT_EQ(Convert("1e-4932"), 0.0);
  // A significand of many digits against the lowest exponent: the power of ten is beyond 80 bits
  // and the quotient must come out as zero, not as an error or NaN.
  EXPECT_EQ(Convert("999999999999999999999999999999999999999999999999999999999e-4998"), 0.0);
  EXPECT_EQ(Convert("99999999999999999999999999999.99999999999999999999999999e-4998"), 0.0);
}

TEST(ConvertRealTest, NegativeZeroKeepsItsSign) {
  for (const char* token : {"-0", "-.", "-0.0e5", "-1e-400", "-0e-4998"}) {
    const double value = Convert(token);
    EXPECT_EQ(value, 0.0) << token;
    EXPECT_TRUE(std::signbit(value)) << token;
  }
  EXPECT_FALSE(std::signbit(Convert("0")));
  EXPECT_FALSE(std::signbit(Convert("1e-400")));
}

TEST(ConvertRealTest, NeverFailsOnLongTokens) {
  // Far longer than the reader ever passes on: 6000 digits overflow the 80-bit significand.
  double value;
  EXPECT_FALSE(ConvertReal(std::string(6000, '9'), value));
  EXPECT_FALSE(ConvertReal(std::string(6000, '9') + "e-4998", value));
  EXPECT_EQ(Convert("." + std::string(6000, '0') + "1"), 0.0);
  EXPECT_EQ(Convert(std::string(300, '0') + "1.5"), 1.5);
}

// --- Accuracy ---

// Decimals of at most 19 significant digits: the significand is exact in 64 bits, so the one
// scaling and the final rounding decide. Each must give the correctly rounded double. The comment
// says which faulty method misses the case.
TEST(ConvertRealTest, RoundsToTheNearestDouble) {
  const char* cases[] = {
      "0.1",
      "0.3",
      "2.5",
      "1e23",
      "8.98846567431158e307",
      "9007199254740993",
      ".1e27",                    // truncating instead of rounding
      "986004.991973533e-15",     // truncating
      "1.0388e85",                // scaling a double significand by a double power
      "518.701e-196",             // scaling in double
      "7400409436852.463549e3",   // significand accumulated in a double
      "857.853629294575902e-58",  // significand accumulated in a double
      "153646.98120082e174",      // power built by multiplying by ten e times
      "93.4276373730e146",        // power built by multiplying by ten
      "162493035.66869e-21",      // multiplying by 1/10^e instead of dividing by 10^e
      "9.0740500e-15",            // multiplying by the reciprocal
      "10.319279107682e17",       // scaling twice (exponent, then the fraction digits)
      "359.8951678e17",           // scaling twice
      "1.7976931348623157e308",
      "2.2250738585072014e-308",
      "4.9406564584124654e-324",
  };
  for (const char* token : cases) {
    EXPECT_EQ(Convert(token), Strtod(token)) << token;
  }
}

// Where the 80-bit method rounds twice and so differs from a correctly rounding conversion:
// the product or quotient rounded to 64 bits lands exactly halfway between two doubles, and the
// tie then goes to the even one, away from the true value. This is the behaviour we keep; about
// 2 in 10000 decimals of up to 19 digits are affected, always by one unit.
TEST(ConvertRealTest, DoubleRoundingOfThe80BitMethodIsKept) {
  struct Case {
    const char* Token;
    double Value;
  };
  const Case cases[] = {
      {"83e25", 0x1.5747ab143e354p+89},   // 83 * 10^25, both factors exact
      {"982e-8", 0x1.4981285e98e7ap-17},  // divided by an exact power
      {"2455e-9", 0x1.4981285e98e7ap-19},
  };
  for (const Case& c : cases) {
    const double correct = Strtod(c.Token);
    EXPECT_EQ(Convert(c.Token), c.Value) << c.Token;
    EXPECT_EQ(std::nextafter(c.Value, correct), correct) << c.Token << " one unit from strtod";
    EXPECT_NE(c.Value, correct) << c.Token;
  }
}

TEST(ConvertRealTest, DigitsPastTheSignificandStillCount) {
  // 20 and more digits: rounded in the 64-bit significand, yet close enough for a double.
  EXPECT_EQ(Convert("12345678901234567890123"), Strtod("12345678901234567890123"));
  EXPECT_EQ(Convert("0.10000000000000000000000000000000000000000000000000000000000001"), 0.1);
  EXPECT_EQ(Convert("1.000000000000000000000000000000000000000000000000000000000000"), 1.0);
  EXPECT_EQ(Convert("3.141592653589793238462643383279502884197169399375105820974944"),
            Strtod("3.141592653589793238462643383279502884197169399375105820974944"));
}

}  // namespace
