// The WebAssembly build has no terminal: its opener finds nothing there, so only a device set with
// UseDevice runs (the window's opener finds no window module either).
#ifdef __EMSCRIPTEN__
#include "platform/device.h"

std::unique_ptr<Device> OpenTerminalDevice(int tty) {
  (void)tty;
  return nullptr;
}
#endif
