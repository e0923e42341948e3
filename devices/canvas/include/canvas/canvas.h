// The canvas device: the program in a web page (WebAssembly builds only). See canvas.cpp.
#pragma once

#include <memory>
#include <string>

#include "device/device.h"

std::unique_ptr<Device> OpenCanvasDevice();

// The page between runs: a run starts with its keys (the link's matrix, if any) and the Stop
// button ready; when it ends, its final screen stays with the status and standard output under it
// until Run again is pressed (this returns then).
void CanvasRunStarts();
void CanvasRunEnded(int status, const std::string& output);
