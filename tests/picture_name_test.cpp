#include "picture/picture_name.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace {

// The name from the local time as strftime writes it, from the epoch to past the year 9999.
TEST(PictureName, TheLocalTimeAsStrftimeWritesIt) {
  const std::time_t times[] = {
      0, 1, 951782400, 1700000000, 2147483647, 4102444799, 253402300799, 253402300800, -86400};
  for (const std::time_t when : times) {
    tm local{};
    localtime_r(&when, &local);
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string expected = std::string("matrix-plane-") + stamp;
    EXPECT_EQ(PictureName(when, 1, "png"), expected + ".png") << when;
    EXPECT_EQ(PictureName(when, 0, "gif"), expected + ".gif") << when;
    EXPECT_EQ(PictureName(when, 2, "png"), expected + "-2.png") << when;
    EXPECT_EQ(PictureName(when, 13, "png"), expected + "-13.png") << when;
  }
}

}  // namespace
