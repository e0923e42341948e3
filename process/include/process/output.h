// Ending the program from anywhere in the services or the program.
#pragma once

#include <functional>
#include <string_view>

// Thrown to unwind to the program entry, which returns Status as the exit status. Nothing is
// cleaned up on the way: the screen stays as it is, as on a real exit.
struct ProgramEnd {
  int Status;
};

[[noreturn]] void EndProgram(int status);

// The process's own standard output, which follows a redirection (the screen does not).
void WriteProcessOutput(std::string_view text);

// Tests and the replay tool capture the process output here instead; nullptr restores stdout.
void CaptureProcessOutput(void (*sink)(std::string_view text));
// A device whose user may not see standard output (a window started from a launcher) watches
// what is written there, to show it as well; nullptr stops watching.
void WatchProcessOutput(std::function<void(std::string_view text)> watcher);

// One line on standard error, "matrix-plane: " then text: why something did not work, for the
// user, beside what the program itself says.
void WriteDiagnostic(std::string_view text);
// Tests take the diagnostics (text without the prefix) here instead; nullptr restores stderr.
void CaptureDiagnostics(void (*sink)(std::string_view text));
