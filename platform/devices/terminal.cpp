#include "platform/device.h"

// Placeholder until the device is written: never available.
std::unique_ptr<Device> OpenTerminalDevice() { return nullptr; }
