/*
 * Sends program output to stdout and diagnostics to stderr, flushing each text at once, unless a
 * sink has been set to take it instead. Ending the program is a thrown ProgramEnd, so the stack
 * unwinds to whoever catches it.
 */
#include "process/output.h"

#include <cstdio>
#include <string>
#include <utility>

namespace {
void (*Sink)(std::string_view) = nullptr;
void (*DiagnosticSink)(std::string_view) = nullptr;
std::function<void(std::string_view)> Watcher;
}  // namespace

void EndProgram(int status) {
  throw ProgramEnd{status};
}

void WriteProcessOutput(std::string_view text) {
  if (Sink) {
    Sink(text);
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  // Only text that went to stdout gets here; a sink takes it before.
  if (Watcher) Watcher(text);
}

void CaptureProcessOutput(void (*sink)(std::string_view text)) {
  Sink = sink;
}

void WatchProcessOutput(std::function<void(std::string_view text)> watcher) {
  Watcher = std::move(watcher);
}

void WriteDiagnostic(std::string_view text) {
  if (DiagnosticSink) {
    DiagnosticSink(text);
    return;
  }
  const std::string line = "matrix-plane: " + std::string(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

void CaptureDiagnostics(void (*sink)(std::string_view text)) {
  DiagnosticSink = sink;
}
