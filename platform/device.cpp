#include "platform/device.h"

#include <fcntl.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/exit.h"

namespace {
std::unique_ptr<Device> Current;
}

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
  const int second = std::min(local.tm_sec, 59);  // a leap second stays in its minute
  return ((local.tm_hour * 60 + local.tm_min) * 60 + second) * 100 +
         static_cast<int32_t>(now.tv_nsec / 10000000);
}

#ifdef MATRIX_PLANE_NO_WINDOW
// Built without the window device: there is never a window to open.
std::unique_ptr<Device> OpenWindowDevice() {
  return nullptr;
}
#endif

bool OpenDefaultDevice() {
  if (Current) return true;
  // A real display first, then the terminal the program was started from.
  Current = OpenWindowDevice();
  if (!Current) {
    const int tty = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (tty >= 0) Current = OpenTerminalDevice(tty);
  }
  return Current != nullptr;
}

Device& TheDevice() {
  if (!Current) {
    // Only a service called before the console start-up gets here: a fault of the caller.
    std::fputs("matrix-plane: a service was called with no device in use\n", stderr);
    std::abort();
  }
  return *Current;
}

void UseDevice(std::unique_ptr<Device> device) {
  Current = std::move(device);
}

void CloseDevice() {
  Current.reset();
}
