/*
 * Builds the name from a time and a counter alone, without looking at the file system, so choosing
 * a free number is up to the caller.
 */
#include "picture/picture_name.h"

#include "process/printable.h"

std::string PictureName(std::time_t when, int number, std::string_view extension) {
  tm local{};
  localtime_r(&when, &local);
  // strftime's %Y%m%d-%H%M%S, whose year has no leading zeros.
  const auto two = [](int field) { return ZeroPadded(static_cast<unsigned>(field), 2); };
  std::string name = "matrix-plane-" + std::to_string(local.tm_year + 1900LL) +
                     two(local.tm_mon + 1) + two(local.tm_mday) + "-" + two(local.tm_hour) +
                     two(local.tm_min) + two(local.tm_sec);
  // Number 1 adds nothing: 120000.png is followed by 120000-2.png.
  if (number > 1) name += "-" + std::to_string(number);
  return name + "." + std::string(extension);
}
