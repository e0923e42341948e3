#include "page/page_program.h"

#include <cstddef>

#include "app/program.h"
#include "canvas/canvas.h"
#include "describe/describe.h"
#include "runtime/console.h"

namespace {

// Not inlined: the function the program's waits pass through is instrumented for suspending and
// resuming, all of it, and this part never waits.
[[gnu::noinline]] void TellThePage() {
  // Read afresh for each run: Run again after the address changed types the new link.
  TypeAtLineStarts(CanvasInUse()->LinkedMatrices(),
                   [](std::size_t index) { CanvasInUse()->MatrixTyped(index); });
  WatchDisplays([](const Matrix& m) {
    const double a = m.A[0][0], b = m.A[0][1], c = m.A[1][0], d = m.A[1][1];
    CanvasInUse()->DisplayStarts(ShortDescription(a, b, c, d), LongDescription(a, b, c, d));
  });
}

}  // namespace

int RunPageProgram() {
  TellThePage();
  return RunProgram();
}
