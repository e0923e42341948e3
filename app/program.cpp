/*
 * Runs the prompt loop: reads a 2x2 matrix, shows it in graphics mode and asks again until all
 * four entries are zero. Prompts and reads go through Write and ReadTwo, which both finish in
 * CheckIo, so a pending I/O error stops the program at the statement that met it. The ProgramEnd
 * exception carries the status out to RunProgram, which returns it.
 */
#include "app/program.h"

#include <cstdio>
#include <utility>

#include "app/number_reader.h"
#include "process/output.h"
#include "runtime/console.h"
#include "runtime/graph.h"
#include "stopwatch/stopwatch.h"
#include "visual/visual.h"

namespace {

// Each statement that can fail names itself in the run-time error line by a fixed location.
struct Location {
  uint16_t Segment, Offset;
};
constexpr Location WriteFirstPrompt{0x0000, 0x0041};
constexpr Location ReadFirstRow{0x0000, 0x0064};
constexpr Location WriteSecondPrompt{0x0000, 0x0097};
constexpr Location ReadSecondRow{0x0000, 0x00BA};
constexpr Location WriteGraphicsFailed{0x0000, 0x0123};

Matrix TheMatrix;
bool Done;
std::function<void(const Matrix&)> DisplayWatcher;

void Write(std::string_view text, Location at) {
  if (PendingIoError == 0) WriteScreen(text);
  CheckIo(at.Segment, at.Offset);
}

void ReadTwo(double& first, double& second, Location at) {
  // A malformed first token leaves the error pending, so the second call returns 0.0 without
  // reading and one check covers both.
  first = ReadReal();
  second = ReadReal();
  CheckIo(at.Segment, at.Offset);
}

}  // namespace

void CheckIo(uint16_t segment, uint16_t offset) {
  if (PendingIoError == 0) return;
  char line[64];
  // A malformed number in the first row gives "Runtime error 106 at 0000:0064."
  std::snprintf(line, sizeof line, "Runtime error %03u at %04X:%04X.\n", PendingIoError, segment,
                offset);
  WriteProcessOutput(line);
  EndProgram(PendingIoError);
}

void WatchDisplays(std::function<void(const Matrix& m)> watcher) {
  DisplayWatcher = std::move(watcher);
}

bool ReadMatrix(Matrix& m) {
  m = Matrix{};
  // On later passes the graphics screen may still be up, and the prompts need text.
  RestoreTextMode();
  Write("Enter first row of matrix: ", WriteFirstPrompt);
  ReadTwo(m.A[0][0], m.A[0][1], ReadFirstRow);
  Write("Enter 2nd row of matrix: ", WriteSecondPrompt);
  ReadTwo(m.A[1][0], m.A[1][1], ReadSecondRow);
  // Negative zero compares equal to 0.0, so it counts as zero here.
  return m.A[0][0] == 0.0 && m.A[0][1] == 0.0 && m.A[1][0] == 0.0 && m.A[1][1] == 0.0;
}

void ShowTransformation(Matrix m) {
  int16_t driver = 0;  // detect
  int16_t mode = 0;
  InitGraph(driver, mode, ".");
  if (GraphStatus() == GrOk) {
    if (DisplayWatcher) DisplayWatcher(m);
    Visualise(m);
  } else {
    Write("Graphics initialisation failed.", WriteGraphicsFailed);
  }
}

void StartServices() {
  PendingIoError = 0;
  StartConsole();
  StartGraphics();
  InitStopwatch();
  ResetNumberReader();
}

int RunProgram() {
  try {
    StartServices();
    ClearScreen();
    Done = false;
    do {
      Done = ReadMatrix(TheMatrix);
      if (!Done) ShowTransformation(TheMatrix);
    } while (!Done);
    RestoreTextMode();
    return 0;
  } catch (const ProgramEnd& end) {
    return end.Status;
  }
}
