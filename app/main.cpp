#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/command_line.h"
#include "app/program.h"
#include "platform/device.h"
#include "platform/devices/window_module.h"
#include "platform/graph.h"
#include "platform/install_paths.h"
#include "platform/signals.h"

namespace {

// The device the command line asks for, opened before the program starts; false (with a line on
// standard error) when it cannot run here.
bool OpenChosenDevice(DeviceChoice choice) {
  if (choice == DeviceChoice::Window) {
    std::unique_ptr<Device> device = OpenWindowDevice();
    if (!device) {
      std::fprintf(stderr, "matrix-plane: cannot open a window: %s\n",
                   WindowDeviceProblem().c_str());
      return false;
    }
    UseDevice(std::move(device));
  } else if (choice == DeviceChoice::Terminal) {
    const int tty = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (tty < 0) {
      std::fprintf(stderr, "matrix-plane: cannot run in a terminal: %s\n", std::strerror(errno));
      return false;
    }
    std::unique_ptr<Device> device = OpenTerminalDevice(tty);
    if (!device) {
      std::fputs("matrix-plane: cannot run in a terminal: /dev/tty is not one\n", stderr);
      return false;
    }
    UseDevice(std::move(device));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const CommandLine line = ParseCommandLine(argc, argv);
  switch (line.Action) {
    case CommandAction::Help:
      std::fputs(HelpText().c_str(), stdout);
      return 0;
    case CommandAction::Version:
      std::fputs(VersionText().c_str(), stdout);
      return 0;
    case CommandAction::Usage:
      std::fputs(UsageText(line.Problem).c_str(), stderr);
      return 2;
    case CommandAction::Run:
      break;
  }
  if (!OpenChosenDevice(line.Device)) return 1;
  // Installed, the driver file is not in the folder the program is started from.
  SetDriverFallbackDirectory(InstalledDataDirectory());
  int status = RunProgram();
  HoldSignalsUntilExit();  // the status stays as decided, however many signals still come
  CloseDevice();           // gives a terminal back as it was
  return status;
}
