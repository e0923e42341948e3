// The canvas device's browser side: the page's own CanvasHost (canvas.js, in WebAssembly builds).
#pragma once

#include "canvas/canvas.h"

const CanvasHost& BrowserCanvasHost();
