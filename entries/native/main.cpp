// The program on Linux: in a window when a graphical display is reachable, else in the terminal it
// was started from. The command line can ask for one of them.
#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/program.h"
#include "device/device.h"
#include "native/command_line.h"
#include "process/install_paths.h"
#include "process/output.h"
#include "process/signals.h"
#include "runtime/graph.h"
#include "terminal/terminal.h"
#include "window/window.h"

namespace {

// The terminal the program was started from, whatever its standard streams are; nullptr with why
// set when there is none.
std::unique_ptr<Device> OpenStartingTerminal(std::string& why) {
  const int tty = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (tty < 0) {
    why = std::strerror(errno);
    return nullptr;
  }
  std::unique_ptr<Device> device = OpenTerminalDevice(tty);
  if (!device) why = "/dev/tty is not one";
  return device;
}

// The device the command line asks for, or the first that works here: a window, then the
// terminal. False (with a line on standard error) when none can run.
bool ChooseDevice(DeviceChoice choice) {
  std::string noWindow, noTerminal;
  if (choice != DeviceChoice::Terminal) {
    if (std::unique_ptr<Device> window = OpenWindowDevice(noWindow)) {
      UseDevice(std::move(window));
      return true;
    }
    if (choice == DeviceChoice::Window) {
      WriteDiagnostic("cannot open a window: " + noWindow);
      return false;
    }
  }
  if (std::unique_ptr<Device> terminal = OpenStartingTerminal(noTerminal)) {
    UseDevice(std::move(terminal), noWindow);
    return true;
  }
  if (choice == DeviceChoice::Terminal)
    WriteDiagnostic("cannot run in a terminal: " + noTerminal);
  else
    WriteDiagnostic("needs a graphical display or a terminal; found neither: " + noWindow +
                    ", and there is no terminal to run in.");
  return false;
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
  if (!ChooseDevice(line.Device)) return 1;
  // Installed, the driver file is not in the folder the program is started from.
  SetDriverFallbackDirectory(InstalledDataDirectory());
  int status = RunProgram();
  HoldSignalsUntilExit();  // the status stays as decided, however many signals still come
  CloseDevice();           // gives a terminal back as it was
  return status;
}
