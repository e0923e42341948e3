// describe-table: the words for displays, for a check that every build writes the same ones.
//   describe-table              the short and the long text of a built-in table of matrices
//   describe-table A B C D      the same for the matrix with rows A B and C D
// The table: matrices of every kind, then random ones from a fixed seed, typed-looking decimals
// and arbitrary doubles. Entries are read as the program reads them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "describe/describe.h"
#include "numeric/convert_real.h"
#include "numeric/double_bits.h"

namespace {

struct Entries {
  double A, B, C, D;
};

void Print(const Entries& m) {
  std::printf("%s\n%s\n\n", ShortDescription(m.A, m.B, m.C, m.D).c_str(),
              LongDescription(m.A, m.B, m.C, m.D).c_str());
}

double Read(const char* text) {
  double value = 0;
  if (!ConvertReal(text, value)) {
    std::fprintf(stderr, "describe-table: not a number: %s\n", text);
    std::exit(2);
  }
  return value;
}

// splitmix64: the same numbers from every compiler.
uint64_t Next(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
  return z ^ (z >> 31);
}

// A decimal as a person types it: one to four digits, a point somewhere, sometimes an exponent.
double TypedDecimal(uint64_t& state) {
  const uint64_t r = Next(state);
  std::string text = r % 5 == 0 ? "-" : "";
  text += std::to_string(r / 8 % 10000);
  const auto point = static_cast<std::size_t>(r / 80000 % (text.size() + 1));
  if (point < text.size() && text[point] != '-') text.insert(point, ".");
  if (r / 800000 % 8 == 0) text += "e" + std::to_string(static_cast<int>(r / 6400000 % 40) - 20);
  return Read(text.c_str());
}

double AnyDouble(uint64_t& state) {
  for (;;) {
    const uint64_t bits = Next(state);
    const DoubleBits d{(bits >> 63) != 0,
                       static_cast<int>(bits >> DoubleFractionBits & DoubleMaxExponent), bits};
    if (d.Exponent != DoubleMaxExponent) return EncodeDouble(d);
  }
}

std::vector<Entries> Table() {
  std::vector<Entries> table = {{1, 2, -1, 0.5},
                                {0.866, -0.5, 0.5, 0.866},
                                {0, -1, 1, 0},
                                {0, 1, 1, 0},
                                {1, 1, 0, 1},
                                {2, 0, 0, 3},
                                {1, 2, 2, 4},
                                {0.5, 0.7, 1.5, 2.1},
                                {3, 1, -1, 1},
                                {2, 1, 0, 2},
                                {20, 0, 0, 20},
                                {12, 0, 0, 0.5},
                                {-0.0, 1, -1, -0.0},
                                {0, 1, 0, 0},
                                {1e300, 1e300, -1e300, 1e300},
                                {1e-300, 0, 0, 1e-300},
                                {1e300, 0, 0, 1e-300},
                                {1.7e308, 1.7e308, 1, 1},
                                {5e-324, 0, 0, 5e-324},
                                {1.7976931348623157e308, -1.7976931348623157e308,
                                 1.7976931348623157e308, 1.7976931348623157e308}};
  uint64_t state = 2026;
  for (int i = 0; i < 400; ++i)
    table.push_back(
        {TypedDecimal(state), TypedDecimal(state), TypedDecimal(state), TypedDecimal(state)});
  for (int i = 0; i < 100; ++i)
    table.push_back({AnyDouble(state), AnyDouble(state), AnyDouble(state), AnyDouble(state)});
  return table;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5) {
    Print({Read(argv[1]), Read(argv[2]), Read(argv[3]), Read(argv[4])});
    return 0;
  }
  if (argc != 1) {
    std::fprintf(stderr, "usage: describe-table [A B C D]\n");
    return 2;
  }
  for (const Entries& m : Table()) Print(m);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
