#include "platform/device.h"

// Placeholder until the device is written: never available.
std::unique_ptr<Device> OpenWindowDevice() { return nullptr; }
