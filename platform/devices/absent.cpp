// The WebAssembly build has neither a window nor a terminal: their openers find nothing there, so
// only a device set with UseDevice runs. (The window loader, which would look for the window
// module, is left out of that build.)
#ifdef __EMSCRIPTEN__
#include "platform/device.h"
#include "platform/devices/window_module.h"

std::unique_ptr<Device> OpenWindowDevice() {
  return nullptr;
}

std::string WindowDeviceProblem() {
  return "this build has no window device";
}

std::unique_ptr<Device> OpenTerminalDevice(int tty) {
  (void)tty;
  return nullptr;
}
#endif
