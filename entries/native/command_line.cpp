#include "native/command_line.h"

#include <string_view>

// Set by the build, from the project's version.
#ifndef MATRIX_PLANE_VERSION
#error "MATRIX_PLANE_VERSION must be set"
#endif

namespace {
constexpr std::string_view Synopsis =
    "Usage: matrix-plane [--window | --terminal]\n"
    "       matrix-plane --help | --version\n";
}

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  if (argc <= 1) return line;
  // One option at most: none of them combine.
  if (argc > 2) {
    line.Action = CommandAction::Usage;
    line.Problem = "too many arguments";
    return line;
  }
  const std::string_view option = argv[1];
  if (option == "--help") {
    line.Action = CommandAction::Help;
  } else if (option == "--version") {
    line.Action = CommandAction::Version;
  } else if (option == "--window") {
    line.Device = DeviceChoice::Window;
  } else if (option == "--terminal") {
    line.Device = DeviceChoice::Terminal;
  } else {
    line.Action = CommandAction::Usage;
    line.Problem = "unknown argument '" + std::string(option) + "'";
  }
  return line;
}

std::string HelpText() {
  return std::string(Synopsis) +
         "\n"
         "Shows what a real 2x2 matrix does to the plane. Type the four entries at the\n"
         "prompt, row by row; the program draws the axes, the entries and the two column\n"
         "vectors, then traces the unit circle and its image over about ten seconds.\n"
         "A matrix of four zeros ends it. It opens a window when a graphical display is\n"
         "reachable, and otherwise runs in the terminal it was started from.\n"
         "\n"
         "  --window    only in a window (status 1 when none can be opened)\n"
         "  --terminal  only in this terminal, even when a display is reachable\n"
         "  --help      this text\n"
         "  --version   the program's version\n"
         "\n"
         "Keys: Backspace or Ctrl-S erases a character, Esc or Ctrl-A the line, Ctrl-D\n"
         "and Ctrl-F copy a character or the rest of the previous line. During a display\n"
         "any key hurries the trace; then a key brings back the prompt. Ctrl+Break\n"
         "(Ctrl+Pause; Ctrl-C in a terminal) ends the program. In the window PrintScreen\n"
         "saves the picture as a PNG file, F11 or Alt+Enter switches to full screen.\n"
         "\n"
         "Exit status: 0 after four zeros, 106 after a malformed number (with a line on\n"
         "standard output), 255 after Ctrl-Break, 1 when the program cannot start, 2 for\n"
         "a wrong command line.\n";
}

std::string VersionText() {
  return "matrix-plane " MATRIX_PLANE_VERSION "\n";
}

std::string UsageText(const std::string& problem) {
  return "matrix-plane: " + problem + "\n" + std::string(Synopsis) +
         "Try 'matrix-plane --help' for more.\n";
}
