// The program on Linux: in a window when a graphical display is reachable, else in the terminal it
// was started from. The command line can ask for one of them, and give matrices to type.
#include <fcntl.h>
#include <unistd.h>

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
#include "process/standard_streams.h"
#include "runtime/console.h"
#include "runtime/graph.h"
#include "terminal/terminal.h"
#include "window/window.h"

namespace {

// The terminal the program was started from, whatever its standard streams are; nullptr with why
// set when there is none.
std::unique_ptr<Device> OpenStartingTerminal(std::string& why) {
  const int tty = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (tty < 0) {
    if (errno != ENXIO)
      why = std::string("cannot open /dev/tty: ") + std::strerror(errno);
    else if (isatty(STDIN_FILENO))
      why = "there is no controlling terminal";
    else
      why = "standard input is not a terminal, and there is no controlling terminal";
    return nullptr;
  }
  std::unique_ptr<Device> device = OpenTerminalDevice(tty);
  if (!device) why = "/dev/tty is not a terminal";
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

// The text of --help or --version on standard output; a failure to write it is the status.
int PrintText(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  return CloseStandardOutput("matrix-plane") ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything opens a file or a connection, which would otherwise take a closed stream's
  // number.
  OpenClosedStandardStreams();
  const CommandLine line = ParseCommandLine(argc, argv);
  switch (line.Action) {
    case CommandAction::Help:
      return PrintText(HelpText());
    case CommandAction::Version:
      return PrintText(VersionText());
    case CommandAction::Usage:
      std::fputs(UsageText(line.Problem).c_str(), stderr);
      return 2;
    case CommandAction::Run:
      break;
  }
  if (!ChooseDevice(line.Device)) return 1;
  // Installed, the driver file is not in the folder the program is started from.
  SetDriverFallbackDirectory(InstalledDataDirectory());
  TypeAtLineStarts(line.Matrices);
  int status = RunProgram();
  HoldSignalsUntilExit();  // the status stays as decided, however many signals still come
  CloseDevice();           // gives a terminal back as it was
  return status;
}
