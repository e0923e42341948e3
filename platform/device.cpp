#include "platform/device.h"

#include <cstdio>
#include <utility>

#include "platform/exit.h"

namespace {
std::unique_ptr<Device> Current;
}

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
