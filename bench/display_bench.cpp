// CPU cost of one whole display and of reading one matrix, on the scripted device (virtual time,
// so only the program's own work is measured).
#include <benchmark/benchmark.h>

#include "harness.h"
#include "runtime/graph.h"
#include "runtime/the_screen.h"
#include "visual/visual.h"

namespace {

ScriptedDevice& StartOnScriptedDevice() {
  ScriptedDevice& device = InstallScriptedDevice();
  StartServices();
  return device;
}

// The static scene and the 629-step trace with its pacing, ending at the final key.
void BM_WholeDisplay(benchmark::State& state) {
  ScriptedDevice& device = StartOnScriptedDevice();
  Matrix m{{{1.5, -2.0}, {0.75, 3.0}}};
  for (auto _ : state) {
    device.AddText("x");
    int16_t driver = 0, mode = 0;
    InitGraph(driver, mode, ".");
    if (GraphStatus() != GrOk) state.SkipWithError("no graphics");
    Visualise(m);
    RestoreTextMode();
  }
}
BENCHMARK(BM_WholeDisplay)->Unit(benchmark::kMicrosecond);

// Both prompts and four tokens typed on one line.
void BM_ReadMatrix(benchmark::State& state) {
  ScriptedDevice& device = StartOnScriptedDevice();
  Matrix m{};
  for (auto _ : state) {
    device.AddText("1.5 -2 3e4 .25\r");
    benchmark::DoNotOptimize(ReadMatrix(m));
    if (TheScreen.CursorRow > 20) ClearScreen();
  }
}
BENCHMARK(BM_ReadMatrix)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
