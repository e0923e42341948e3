#include "picture/picture_name.h"

std::string PictureName(std::time_t when, int number, std::string_view extension) {
  tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string name = std::string("matrix-plane-") + stamp;
  if (number > 1) name += "-" + std::to_string(number);
  return name + "." + std::string(extension);
}
