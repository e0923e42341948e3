// The replay tool's command line: what to type, what to write and where, or a text to print
// instead of running.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The tool's own exit statuses, beside the program's (0, 1, 106, 255).
constexpr int ToolFailedStatus = 2;    // a wrong command line or keys file, or the keys ran out
constexpr int OutputFailedStatus = 3;  // an output could not be written

enum class ReplayAction { Run, Help, Version, Usage };

struct ReplayOptions {
  ReplayAction Action = ReplayAction::Run;
  std::string Problem;  // for Usage: what was wrong

  int32_t StartTimeOfDay = 12 * 360000;  // hundredths since midnight
  bool NoAdapter = false;
  std::string DriverDirectory;  // "" for the tool's own folder
  std::string KeysFile;
  std::vector<std::array<std::string, 4>> Matrices;  // the entries of each --matrix, as typed
  std::string OutDirectory;
  bool Force = false;  // replace the outputs of an earlier run
  std::vector<int> IconSizes;
  bool Gif = false;
  int Plays = 1;              // how often the GIF plays, 0 for ever
  std::optional<int> HoldCs;  // how long the GIF holds the finished picture
  int Scale = 1;
  bool Paper = false;  // dark on white
};

// argv[0] is the tool's name and is not looked at.
ReplayOptions ParseReplayCommandLine(int argc, const char* const* argv);

// For --help (standard output), --version, and a wrong command line (standard error).
std::string ReplayHelpText();
std::string ReplayVersionText();
std::string ReplayUsageText(const std::string& problem);
