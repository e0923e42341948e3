// CPU cost of the words for one display: the long and the short text of one matrix.
#include <benchmark/benchmark.h>

#include "describe/describe.h"

namespace {

struct Entries {
  double A, B, C, D;
};

// An ellipse with complex eigenvalues, two real eigenvalues, a segment, a circle beyond the window,
// and huge and tiny entries (whose exact decimal digits are long).
const Entries Matrices[] = {{1, 2, -1, 0.5},
                            {1, 2, 3, 4},
                            {0.5, 0.7, 1.5, 2.1},
                            {20, 0, 0, 20},
                            {1e300, 1e300, -1e300, 1e300},
                            {1e-300, 0, 0, 1e-300}};

void BM_LongDescription(benchmark::State& state) {
  const Entries& m = Matrices[state.range(0)];
  for (auto _ : state) benchmark::DoNotOptimize(LongDescription(m.A, m.B, m.C, m.D));
}
BENCHMARK(BM_LongDescription)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

void BM_ShortDescription(benchmark::State& state) {
  const Entries& m = Matrices[state.range(0)];
  for (auto _ : state) benchmark::DoNotOptimize(ShortDescription(m.A, m.B, m.C, m.D));
}
BENCHMARK(BM_ShortDescription)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
