// The window device: the program in a window of the graphical display, from its module
// (window/module.h), which alone needs SDL.
#pragma once

#include <memory>
#include <string>

#include "device/device.h"

// The window on the named display, or nullptr with whyNot set to one line saying why not (no
// display named, the module or SDL missing, the display refusing).
std::unique_ptr<Device> OpenWindowDevice(std::string& whyNot);
