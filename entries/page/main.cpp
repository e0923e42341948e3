// The program in a web page, on the canvas device. When it ends its last screen stays, with the
// exit status and its standard output under it, until Run again starts it afresh.
#include <cstddef>

#include "app/program.h"
#include "canvas/browser.h"
#include "canvas/canvas.h"

// The driver file as the build wrote it (embed_file.cmake), and the page's file table
// (files.js), where the graphics start-up finds it in the current directory.
extern const unsigned char DriverFile[];
extern const std::size_t DriverFile_Size;
extern "C" void PageAddFile(const char* path, const unsigned char* bytes, std::size_t size);

int main() {
  PageAddFile("EGAVGA.BGI", DriverFile, DriverFile_Size);
  RunOnCanvas(BrowserCanvasHost(), RunProgram);
}
