#include "app/program.h"
#include "platform/device.h"
#include "platform/signals.h"

int main() {
  int status = RunProgram();
  HoldSignalsUntilExit();  // the status stays as decided, however many signals still come
  CloseDevice();           // gives a terminal back as it was
  return status;
}
