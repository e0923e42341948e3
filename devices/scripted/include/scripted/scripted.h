// A device driven by a script: keys arrive from a list, time is virtual (waits advance it at once),
// and switches stand for missing hardware. Tests and the replay tool run the real program on it.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "device/device.h"

// Thrown when the program waits for a key and the script has none left.
struct ScriptExhausted {};

struct ScriptedOptions {
  int32_t StartTimeOfDay = 12 * 360000;  // hundredths since midnight at virtual time 0
  bool NoAdapter = false;
  int64_t OversleepMs = 0;  // added to every timed wait, as a sluggish system would
};

class ScriptedDevice : public Device {
 public:
  explicit ScriptedDevice(ScriptedOptions options = {});

  // Script entries. Without atMs an entry is delivered when the program next blocks for a key
  // with none waiting (one entry per block, time standing still); with atMs when virtual time
  // reaches it. Entries are delivered in the order added.
  void AddText(std::string_view codes, std::optional<int64_t> atMs = std::nullopt);
  void AddKey(uint8_t scan, std::optional<int64_t> atMs = std::nullopt);  // 0, then scan
  void AddBreak(std::optional<int64_t> atMs = std::nullopt);
  // Steps the local time of day by deltaHundredths at virtual time atMs (a misbehaving clock).
  void StepTimeOfDay(int64_t atMs, int32_t deltaHundredths);

  // Called when the program starts a blocking key wait while the graphics screen shows.
  std::function<void(const Screen&)> OnGraphicsWait;
  // Called on every present, at virtual time VirtualMs(): what a person would see from then on.
  std::function<void(const Screen&)> OnPresent;

  bool ScriptDone() const { return Entries.empty(); }
  int64_t VirtualMs() const { return Now; }
  int BeepCount() const { return Beeps; }
  // The screen last presented; nullptr before the first present.
  const Screen* PresentedScreen() const { return Presented; }

  bool HasGraphics() override { return !Options.NoAdapter; }
  void Present(const Screen& screen) override;
  void WaitInput(int64_t timeoutMs, InputSink& sink) override;
  int64_t NowMs() override { return Now; }
  int32_t LocalTimeOfDay() override;
  void Beep() override { ++Beeps; }

 private:
  struct Entry {
    std::optional<int64_t> At;
    std::vector<InputEvent> Events;
  };
  void DeliverDue(InputSink& sink, bool& delivered);

  ScriptedOptions Options;
  std::deque<Entry> Entries;
  std::vector<std::pair<int64_t, int32_t>> ClockSteps;
  int64_t Now = 0;
  int Beeps = 0;
  const Screen* Presented = nullptr;
  uint64_t SnapshotVersion = ~uint64_t{0};
};
