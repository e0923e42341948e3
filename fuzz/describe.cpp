// The words for a display on arbitrary entries: never a crash, a short text within its limit, both
// texts ending a sentence, and for finite entries no "nan" or "inf" and nothing but ASCII and the
// "±" of a complex pair.
#include "describe/describe.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 4 * sizeof(double)) return 0;
  double m[4];
  std::memcpy(m, data, sizeof m);
  const std::string shortText = ShortDescription(m[0], m[1], m[2], m[3]);
  const std::string longText = LongDescription(m[0], m[1], m[2], m[3]);
  if (shortText.size() > ShortDescriptionLimit || shortText.back() != '.') std::abort();
  if (longText.back() != '.') std::abort();
  bool finite = true;
  for (double entry : m) finite = finite && std::isfinite(entry);
  if (!finite) return 0;
  if (longText.find("nan") != std::string::npos || longText.find("inf") != std::string::npos)
    std::abort();
  for (std::size_t i = 0; i < longText.size(); ++i) {
    if (static_cast<unsigned char>(longText[i]) < 0x80) continue;
    if (longText.compare(i, 2, "\u00b1") != 0) std::abort();
    ++i;
  }
  return 0;
}
