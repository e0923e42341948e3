// The window device is a module of its own, loaded when a window is to be opened: it alone needs
// SDL, and a program that runs in a terminal (over SSH, say) then never loads SDL or X11.
#pragma once

#include <string>

#include "device/device.h"

// The module's file name, looked for in the installed module folder (../lib/matrix-plane from the
// executable's folder), then in lib/matrix-plane below it (the build tree).
constexpr const char* WindowModuleFile = "matrix-plane-window.so";
// Its one entry point: the open window device, or nullptr with problem set to why not.
constexpr const char* WindowModuleEntry = "MatrixPlaneOpenWindow";
extern "C" Device* MatrixPlaneOpenWindow(std::string* problem);
using WindowModuleOpen = Device* (*)(std::string* problem);
