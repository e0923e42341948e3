#include "app/program.h"
#include "platform/device.h"

int main() {
  int status = RunProgram();
  CloseDevice();  // gives a terminal back as it was
  return status;
}
