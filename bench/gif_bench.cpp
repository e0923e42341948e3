// Cost and size of the animated GIF of one display of 1 2 / -1 0.5 (the replay tool's --gif).
#include <benchmark/benchmark.h>

#include "harness.h"
#include "picture/gif.h"
#include "picture/recording.h"

namespace {

struct Recorded {
  Recording Shown;
  int64_t EndMs = 0;
  int Presents = 0;
};

// The program on the scripted device, every present of its one display recorded.
Recorded RecordDisplay() {
  Recorded recorded;
  ScriptedDevice* device = nullptr;
  RunProgramWith([&](ScriptedDevice& d) {
    device = &d;
    d.AddText("1 2\r");
    d.AddText("-1 0.5\r");
    d.AddText(" ");
    d.AddText("0 0\r0 0\r");
    d.OnPresent = [&](const Screen& screen) {
      if (!screen.Graphics) {
        if (!recorded.Shown.Changes.empty() && recorded.EndMs == 0)
          recorded.EndMs = device->VirtualMs();
        return;
      }
      ++recorded.Presents;
      RecordPresent(recorded.Shown, device->VirtualMs(), screen);
    };
  });
  device->OnPresent = nullptr;
  return recorded;
}

// Running the display with every present recorded (so this includes the display itself).
void BM_RecordDisplay(benchmark::State& state) {
  std::size_t bytes = 0;
  int presents = 0;
  for (auto _ : state) {
    Recorded recorded = RecordDisplay();
    bytes = RecordingBytes(recorded.Shown);
    presents = recorded.Presents;
  }
  state.counters["recording_bytes"] = static_cast<double>(bytes);
  state.counters["presents"] = presents;
}
BENCHMARK(BM_RecordDisplay)->Unit(benchmark::kMillisecond);

void BM_EncodeGif(benchmark::State& state) {
  const Recorded recorded = RecordDisplay();
  const int scale = static_cast<int>(state.range(0));
  std::size_t size = 0;
  for (auto _ : state) {
    const std::vector<uint8_t> gif = EncodeGif(recorded.Shown, recorded.EndMs, scale, 1);
    if (gif.empty()) state.SkipWithError("no GIF");
    size = gif.size();
  }
  state.counters["gif_bytes"] = static_cast<double>(size);
  state.counters["changes"] = static_cast<double>(recorded.Shown.Changes.size());
}
BENCHMARK(BM_EncodeGif)->DenseRange(1, MaxGifScale)->Unit(benchmark::kMillisecond);

}  // namespace
