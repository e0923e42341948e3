// The process's standard streams at its start and at its end.
#pragma once

#include <string_view>

// At the very start: each of descriptors 0, 1 and 2 that is closed (`prog >&-`, as some launchers
// start programs) is opened on /dev/null. Otherwise the next file or connection opened would take
// that number, and whatever is written to the stream would go into it (into the X connection, say,
// which then never answers again).
void OpenClosedStandardStreams();

// At the end of a program whose work was its standard output (--help, --version): flushes and
// closes it, and when that fails (a full disk, a closed pipe) writes "NAME: write error: REASON"
// on standard error and returns false, so the program can end with a failure status.
bool CloseStandardOutput(std::string_view name);
