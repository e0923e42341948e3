#include "app/program.h"
#include "platform/device.h"
#include "platform/graph.h"
#include "platform/install_paths.h"

int main() {
  // Installed, the driver file is not in the folder the program is started from.
  SetDriverFallbackDirectory(InstalledDataDirectory());
  int status = RunProgram();
  CloseDevice();  // gives a terminal back as it was
  return status;
}
