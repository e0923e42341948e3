/*
 * Turns the program's arguments into a CommandLine that main acts on, and builds the texts main
 * prints instead of running. ParseCommandLine goes through the arguments once and stops at the
 * first mistake, which Wrong packs as a Usage result whose Problem main hands to UsageText. Matrix
 * entries are not checked as numbers here: they become keystrokes, typed at the program's prompts
 * once it runs.
 */
#include "native/command_line.h"

#include <string_view>

#include "process/arguments.h"
#include "process/printable.h"

// Set by the build, from the project's version.
#ifndef MATRIX_PLANE_VERSION
#error "MATRIX_PLANE_VERSION must be set"
#endif

namespace {

// Shared by HelpText and UsageText, so a new option is added here once and described in HelpText.
constexpr std::string_view Synopsis =
    "Usage: matrix-plane [--window | --terminal] [--matrix \"A B C D\"]...\n"
    "       matrix-plane --help | --version\n";

// Starts from a fresh CommandLine, so a device or matrices read before the mistake are dropped.
CommandLine Wrong(std::string problem) {
  CommandLine line;
  line.Action = CommandAction::Usage;
  line.Problem = std::move(problem);
  return line;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  bool deviceChosen = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--help" || option == "--version") {
      // They print a text and run nothing: nothing else goes with them.
      if (argc > 2) return Wrong("too many arguments");
      line.Action = option == "--help" ? CommandAction::Help : CommandAction::Version;
    } else if (option == "--window" || option == "--terminal") {
      // A second device option is refused even when it repeats the first.
      if (deviceChosen) return Wrong("--window and --terminal exclude each other");
      deviceChosen = true;
      line.Device = option == "--window" ? DeviceChoice::Window : DeviceChoice::Terminal;
    } else if (option == "--matrix") {
      // Tested before argv[++i] reads the next argument. That argument is taken whatever it looks
      // like, so the entries may begin with a minus sign.
      if (i + 1 == argc) return Wrong("--matrix needs the four entries, \"A B C D\"");
      const std::string_view argument = argv[++i];
      const std::vector<std::string> words = BlankSeparatedWords(argument);
      if (words.size() != 4)
        return Wrong("--matrix takes the four entries in one argument, \"A B C D\", not '" +
                     Printable(argument) + "'");
      // Typed as a person types them: each row on its own line. A malformed entry is typed as it
      // is, and the program reports it as it would have when typed.
      line.Matrices.push_back(words[0] + " " + words[1] + "\r" + words[2] + " " + words[3] + "\r");
    } else {
      return Wrong("unknown argument '" + Printable(option) + "'");
    }
  }
  // Without arguments the loop body does not run and the defaults stand: Run, on any device, with
  // nothing typed.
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
         "  --matrix \"A B C D\"  typed at the first prompt as if by hand (A B, then C D);\n"
         "              each further one at the next prompt, after the display before it\n"
         "  --help, --version  this text, or the program's version\n"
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
  // The literals are joined at compile time, so the build has to define MATRIX_PLANE_VERSION as a
  // quoted string.
  return "matrix-plane " MATRIX_PLANE_VERSION "\n";
}

// Prints the problem as it comes, which is why ParseCommandLine passes the user's words through
// Printable before quoting them.
std::string UsageText(const std::string& problem) {
  return "matrix-plane: " + problem + "\n" + std::string(Synopsis) +
         "Try 'matrix-plane --help' for more.\n";
}
