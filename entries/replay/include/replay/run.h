// One run of the replay tool: the program on the scripted device, typing the keys asked for, and
// every output written as the run goes.
#pragma once

#include "replay/command_line.h"

// The exit status: the program's own, ToolFailedStatus (the keys file is wrong or ran out, or this
// build cannot write GIFs), or OutputFailedStatus when an output could not be written (which wins
// over the program's status).
int RunReplay(const ReplayOptions& options);
