// What the X display offers the window, asked of the X server through the Xlib that SDL loaded.
// Apart from window.cpp: Xlib has a type of its own named Screen.
#pragma once

#include <SDL.h>

// False when the window is on X and no window manager there takes windows to full screen: the
// request would then change SDL's idea of the window's size and not the window. True elsewhere.
bool DisplayGrantsFullScreen(SDL_Window* window);
