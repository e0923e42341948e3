// matrix-plane-replay: runs the program on the scripted device and writes what a person would
// have seen. See docs/replay.md.
#include <cstdio>

#include "process/standard_streams.h"
#include "replay/command_line.h"
#include "replay/run.h"

int main(int argc, char** argv) {
  // Before anything is opened, so that no file takes the number of a closed standard stream.
  OpenClosedStandardStreams();
  const ReplayOptions options = ParseReplayCommandLine(argc, argv);
  switch (options.Action) {
    case ReplayAction::Help:
      std::fputs(ReplayHelpText().c_str(), stdout);
      return CloseStandardOutput("matrix-plane-replay") ? 0 : ToolFailedStatus;
    case ReplayAction::Version:
      std::fputs(ReplayVersionText().c_str(), stdout);
      return CloseStandardOutput("matrix-plane-replay") ? 0 : ToolFailedStatus;
    case ReplayAction::Usage:
      std::fputs(ReplayUsageText(options.Problem).c_str(), stderr);
      return ToolFailedStatus;
    case ReplayAction::Run:
      break;
  }
  return RunReplay(options);
}
