#include "platform/device.h"

#include <time.h>

#include <algorithm>
#include <cstdio>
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

bool HaveDevice() {
  return Current != nullptr;
}

Device& TheDevice() {
  if (!Current) {
    // A real display first, then the terminal the program was started from.
    Current = OpenWindowDevice();
    if (!Current) Current = OpenTerminalDevice();
    if (!Current) {
      std::fputs("matrix-plane: needs a graphical display or a terminal; found neither.\n", stderr);
      EndProgram(1);
    }
  }
  return *Current;
}

void UseDevice(std::unique_ptr<Device> device) {
  Current = std::move(device);
}

void CloseDevice() {
  Current.reset();
}
