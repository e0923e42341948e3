// The number reader on arbitrary lines: every read gives either a double that the number syntax
// allows, close to the value the digits mean, or error 106 for a token that is not a number.
//
// The input is cut into lines at each LF (kept) or after 128 bytes, as a line source may deliver
// them. Each line is split into tokens here independently of the reader, so the k-th read can be
// checked against the k-th token: the reader's value against strtold of the same digits.
#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/number_reader.h"

namespace {

constexpr std::size_t LineBytes = 128;
constexpr std::size_t TokenLimit = 64;

struct InputDone {};

std::vector<std::string_view> Lines;
std::size_t NextLine = 0;

std::size_t FuzzLines(char* buffer, std::size_t capacity) {
  if (NextLine == Lines.size()) throw InputDone{};
  const std::string_view line = Lines[NextLine++];
  if (line.size() > capacity) std::abort();
  std::memcpy(buffer, line.data(), line.size());
  return line.size();
}

bool IsSeparator(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

bool IsDigit(char c, int base) {
  if (c >= '0' && c <= '9') return true;
  return base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

int DigitOf(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// What a token means, when it is a number: its sign, and its digits with the decimal exponent of
// the last one.
struct Meaning {
  bool Negative = false;
  std::string Digits;
  long Exponent = 0;
};

std::optional<Meaning> Parse(std::string_view t) {
  Meaning m;
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) m.Negative = t[i++] == '-';
  bool mantissa = false;
  for (; i < t.size() && IsDigit(t[i], 10); ++i, mantissa = true) m.Digits += t[i];
  if (i < t.size() && t[i] == '.') {
    mantissa = true;
    for (++i; i < t.size() && IsDigit(t[i], 10); ++i, --m.Exponent) m.Digits += t[i];
  }
  if (!mantissa) return std::nullopt;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    int base = 10;
    if (i < t.size() && t[i] == '$') {
      base = 16;
      ++i;
    }
    const std::size_t first = i;
    long exponent = 0;
    for (; i < t.size() && IsDigit(t[i], base); ++i)
      if (exponent <= 4998) exponent = exponent * base + DigitOf(t[i]);
    if (i == first || exponent > 4998) return std::nullopt;
    m.Exponent += negative ? -exponent : exponent;
  }
  if (i != t.size()) return std::nullopt;
  return m;
}

// The value correctly rounded to 80 bits, as a magnitude.
long double Reference(const Meaning& m) {
  if (m.Digits.empty()) return 0.0L;
  const std::string text = m.Digits + "e" + std::to_string(m.Exponent);
  errno = 0;
  return std::strtold(text.c_str(), nullptr);
}

void Check(std::string_view token, bool converted, double value) {
  const std::optional<Meaning> meaning = Parse(token);
  if (!meaning) {
    if (converted) std::abort();  // not a number, yet a value came out
    return;
  }
  const long double magnitude = Reference(*meaning);
  if (std::isinf(magnitude) || magnitude > LDBL_MAX) {
    if (converted) std::abort();  // beyond the 80-bit range is always error 106
    return;
  }
  const long double largest = static_cast<long double>(DBL_MAX);
  if (magnitude > largest * (1.0L - 0x1p-50L)) return;  // near or past the double range: either
  if (!converted) std::abort();                         // a valid number was refused
  if (std::signbit(value) != meaning->Negative) std::abort();
  const auto expected = static_cast<double>(magnitude);
  const double tolerance =
      std::fmax(2.0 * (std::nextafter(expected, INFINITY) - expected), 2.0 * DBL_TRUE_MIN);
  if (!(std::fabs(std::fabs(value) - expected) <= tolerance)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  Lines.clear();
  NextLine = 0;
  std::vector<std::string_view> tokens;
  for (std::size_t at = 0; at < input.size();) {
    std::size_t end = input.find('\n', at);
    end = end == std::string_view::npos ? input.size() : end + 1;
    end = std::min(end, at + LineBytes);
    const std::string_view line = input.substr(at, end - at);
    Lines.push_back(line);
    for (std::size_t i = 0; i < line.size();) {
      if (IsSeparator(line[i])) {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < line.size() && !IsSeparator(line[j])) ++j;
      tokens.push_back(line.substr(i, std::min(j - i, TokenLimit)));
      i = j;
    }
    at = end;
  }

  SetLineSource(FuzzLines);
  ResetNumberReader();
  std::size_t read = 0;
  try {
    for (;;) {
      const double value = ReadReal();
      if (read == tokens.size()) std::abort();  // a value without a token to come from
      const bool converted = PendingIoError == 0;
      if (!converted && (PendingIoError != 106 || value != 0.0)) std::abort();
      Check(tokens[read++], converted, value);
      if (!converted) {
        // While the error is pending the reader gives 0.0 and takes nothing.
        const std::size_t before = NextLine;
        if (ReadReal() != 0.0 || NextLine != before) std::abort();
        break;
      }
    }
  } catch (const InputDone&) {
    if (read != tokens.size()) std::abort();  // a token was skipped
  }
  SetLineSource(nullptr);
  return 0;
}
