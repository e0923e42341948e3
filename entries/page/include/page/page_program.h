// The program as the web page runs it on the canvas device (canvas/canvas.h, which must be in use:
// RunOnCanvas calls this): the matrices of the page's link typed at its prompts, and each display
// described to the page as it starts.
#pragma once

int RunPageProgram();
