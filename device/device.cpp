/*
 * Keeps the single device in use and supplies the default clocks a device inherits unless it
 * overrides them. UseDevice has to come before TheDevice or NoGraphicsReason, and after
 * CloseDevice both abort until another device is set.
 */
#include "device/device.h"

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace {
std::unique_ptr<Device> Current;
std::string WhyNotBetter;
}  // namespace

int64_t Device::NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

int32_t Device::LocalTimeOfDay() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  // Without the clamp 23:59:60 would give 8640000, which equals HundredthsPerDay and is out of
  // range.
  const int second = std::min(local.tm_sec, 59);  // a leap second stays in its minute
  return ((local.tm_hour * 60 + local.tm_min) * 60 + second) * 100 +
         static_cast<int32_t>(now.tv_nsec / 10000000);
}

Device& TheDevice() {
  if (!Current) {
    // Only a service called before the console start-up gets here: a fault of the caller.
    std::fputs("matrix-plane: a service was called with no device in use\n", stderr);
    std::abort();
  }
  return *Current;
}

void UseDevice(std::unique_ptr<Device> device, std::string whyNotBetter) {
  // A device being replaced is destroyed here, when its successor has already been built.
  Current = std::move(device);
  WhyNotBetter = std::move(whyNotBetter);
}

std::string NoGraphicsReason() {
  std::string reason = TheDevice().NoGraphicsReason();
  if (!WhyNotBetter.empty()) reason += "; " + WhyNotBetter;
  return reason;
}

void CloseDevice() {
  Current.reset();
}
