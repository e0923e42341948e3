#include "platform/device.h"

#include <fcntl.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/devices/window_module.h"
#include "platform/exit.h"

namespace {
std::unique_ptr<Device> Current;
std::string NoWindow;  // why the window device did not open, when it did not

std::string WhyNoWindow() {
  if (std::getenv("SDL_VIDEODRIVER")) return "no window could be opened";
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (!x && !wayland) return "no display is named (DISPLAY is not set)";
  std::string why = std::string("no window could be opened on the display ") + (x ? x : wayland);
  // The window module or SDL missing, say.
  if (const std::string problem = WindowDeviceProblem(); !problem.empty())
    why += " (" + problem + ")";
  return why;
}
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
  const int second = std::min(local.tm_sec, 59);  // a leap second stays in its minute
  return ((local.tm_hour * 60 + local.tm_min) * 60 + second) * 100 +
         static_cast<int32_t>(now.tv_nsec / 10000000);
}

void OpenDefaultDevice() {
  if (Current) return;
  // A real display first, then the terminal the program was started from.
  Current = OpenWindowDevice();
  if (!Current) {
    NoWindow = WhyNoWindow();
    const int tty = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (tty >= 0) Current = OpenTerminalDevice(tty);
  }
  if (!Current) {
    WriteDiagnostic("needs a graphical display or a terminal; found neither: " + NoWindow +
                    ", and there is no terminal to run in.");
    EndProgram(1);
  }
}

Device& TheDevice() {
  if (!Current) {
    // Only a service called before the console start-up gets here: a fault of the caller.
    std::fputs("matrix-plane: a service was called with no device in use\n", stderr);
    std::abort();
  }
  return *Current;
}

bool HaveDevice() {
  return Current != nullptr;
}

void UseDevice(std::unique_ptr<Device> device) {
  Current = std::move(device);
  NoWindow.clear();
}

std::string NoGraphicsReason() {
  std::string reason = TheDevice().NoGraphicsReason();
  if (!NoWindow.empty()) reason += "; " + NoWindow;
  return reason;
}

void CloseDevice() {
  Current.reset();
}
