// The program's command line: which device to run on and which matrices to type at the prompts,
// or a text to print instead of running.
#pragma once

#include <string>
#include <vector>

enum class CommandAction { Run, Help, Version, Usage };
enum class DeviceChoice { Any, Window, Terminal };

struct CommandLine {
  CommandAction Action = CommandAction::Run;
  DeviceChoice Device = DeviceChoice::Any;
  // For each --matrix, the keys that type it: "A B", Enter, "C D", Enter.
  std::vector<std::string> Matrices;
  std::string Problem;  // for Usage: what was wrong
};

// argv[0] is the program's name and is not looked at.
CommandLine ParseCommandLine(int argc, const char* const* argv);

// For --help (standard output, status 0), --version, and a wrong command line (standard error,
// status 2).
std::string HelpText();
std::string VersionText();
std::string UsageText(const std::string& problem);
