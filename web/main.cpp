// The program in a web page, on the canvas device. When it ends its last screen stays, with the
// exit status and its standard output under it, until Run again starts it afresh.
#include <string>
#include <string_view>

#include "app/program.h"
#include "platform/device.h"
#include "platform/devices/canvas.h"
#include "platform/exit.h"

namespace {
std::string Output;
void Capture(std::string_view text) {
  Output.append(text);
}
}  // namespace

int main() {
  UseDevice(OpenCanvasDevice());
  CaptureProcessOutput(Capture);
  for (;;) {
    Output.clear();
    CanvasRunStarts();
    const int status = RunProgram();
    CanvasRunEnded(status, Output);
  }
}
