// The terminal device: the program in the terminal it was started from (over SSH too), text
// passed straight through and each display drawn in Unicode braille on the alternate screen.
#pragma once

#include <memory>
#include <string>

#include "device/device.h"

// The device on the terminal open at tty, which it takes as its own (it closes it); nullptr when
// tty is not a terminal.
std::unique_ptr<Device> OpenTerminalDevice(int tty);
