/*
 * Ends the program by exception and routes its output to a sink or stdout.
 */
#include "platform/exit.h"

#include <cstdio>

#include "platform/device.h"

namespace {
void (*Sink)(std::string_view) = nullptr;
}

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
  // Reached only without a sink, so captured text is not reported to the device.
  if (HaveDevice()) TheDevice().ProcessOutputWritten(text);
}

void CaptureProcessOutput(void (*sink)(std::string_view text)) {
  Sink = sink;
}
