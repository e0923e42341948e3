// The window device is a module of its own, loaded when a window is to be opened: it alone needs
// SDL, and a program that runs in a terminal (over SSH, say) then never loads SDL or X11.
#pragma once

#include <string>

#include "device/device.h"

// The module's file name, in the folder window/module_file.h chooses: the build's own
// lib/matrix-plane for a program in its build folder, else ../lib/matrix-plane from the
// executable's folder. The file carries the interface it was built for in an ELF note, which the
// loader reads before it loads anything (window/module_file.h).
constexpr const char* WindowModuleFile = "matrix-plane-window.so";
// Its one entry point: the open window device, or nullptr with problem set to one line saying why
// not.
constexpr const char* WindowModuleEntry = "MatrixPlaneOpenWindow";
extern "C" Device* MatrixPlaneOpenWindow(std::string* problem);
using WindowModuleOpen = Device* (*)(std::string* problem);
