// The WebAssembly build has neither a window nor a terminal: their openers find nothing there, so
// only a device set with UseDevice runs.
#ifdef __EMSCRIPTEN__
#include "platform/device.h"

std::unique_ptr<Device> OpenWindowDevice() {
  return nullptr;
}

std::unique_ptr<Device> OpenTerminalDevice(int tty) {
  (void)tty;
  return nullptr;
}
#endif
