// The entry formatter on arbitrary double bit patterns: never more than 5 characters, and for
// every finite value the text that the rules give when worked on the value's exact decimal
// expansion (which glibc's printf writes out in full), so the formatter's own digit arithmetic is
// checked against an independent one.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "visual/visual.h"

namespace {

// Adds one unit in the last place of a string of decimal digits; a carry out of the top lengthens
// it.
void Increment(std::string& digits) {
  std::size_t i = digits.size();
  while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
  if (i == 0) {
    digits.insert(digits.begin(), '1');
  } else {
    ++digits[i - 1];
  }
}

std::string Expected(double entry) {
  static char exact[1500];
  std::snprintf(exact, sizeof exact, "%.1080f", std::fabs(entry));
  const char* point = std::strchr(exact, '.');
  std::string whole(exact, static_cast<std::size_t>(point - exact));
  const char* fraction = point + 1;
  const bool negative = std::signbit(entry);

  std::string text;
  if (whole.size() >= 37) {
    std::string digits = whole.substr(0, 18);
    std::size_t exponent = whole.size() - 1;
    if (whole[18] >= '5') Increment(digits);
    if (digits.size() > 18) {
      digits.pop_back();
      ++exponent;
    }
    char tail[16];
    std::snprintf(tail, sizeof tail, "E+%04zu", exponent);
    text = std::string(negative ? "-" : " ") + digits[0] + "." + digits.substr(1) + tail;
  } else if (whole.size() >= 18) {
    std::string digits = whole.substr(0, 18);
    if (whole.size() > 18 && whole[18] >= '5') Increment(digits);
    text = (negative ? "-" : "") + digits + std::string(whole.size() - 18, '0') + ".0";
  } else {
    std::string tenths = whole + fraction[0];
    if (fraction[1] >= '5') Increment(tenths);
    text = (negative ? "-" : "") + tenths.substr(0, tenths.size() - 1) + "." + tenths.back();
  }
  return text.substr(0, 5);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < sizeof(double)) return 0;
  double entry;
  std::memcpy(&entry, data, sizeof entry);
  const std::string text = FormatEntry(entry);
  if (text.size() > 5 || text.size() < 3) std::abort();
  if (std::isfinite(entry) && text != Expected(entry)) {
    std::fprintf(stderr, "FormatEntry(%a) = \"%s\", expected \"%s\"\n", entry, text.c_str(),
                 Expected(entry).c_str());
    std::abort();
  }
  return 0;
}
