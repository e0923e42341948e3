/*
 * Plays a queue of input entries against a clock that moves only inside WaitInput. A wait first
 * hands over what is already due, and looks only at the front entry, so an untimed entry holds
 * back timed ones behind it.
 */
#include "scripted/scripted.h"

#include <algorithm>
#include <utility>

#include "device/screen.h"

ScriptedDevice::ScriptedDevice(ScriptedOptions options) : Options(std::move(options)) {}

void ScriptedDevice::AddText(std::string_view codes, std::optional<int64_t> atMs) {
  Entry entry{atMs, {}};
  for (char c : codes) entry.Events.push_back({InputKind::Key, static_cast<uint8_t>(c), 0});
  Entries.push_back(std::move(entry));
}

void ScriptedDevice::AddKey(uint8_t scan, std::optional<int64_t> atMs) {
  Entries.push_back({atMs, {{InputKind::Key, 0, scan}}});
}

void ScriptedDevice::AddBreak(std::optional<int64_t> atMs) {
  Entries.push_back({atMs, {{InputKind::Break, 0, 0}}});
}

void ScriptedDevice::StepTimeOfDay(int64_t atMs, int32_t deltaHundredths) {
  ClockSteps.emplace_back(atMs, deltaHundredths);
}

int32_t ScriptedDevice::LocalTimeOfDay() {
  int64_t t = Options.StartTimeOfDay + Now / 10;
  for (auto [at, delta] : ClockSteps)
    if (at <= Now) t += delta;
  t %= HundredthsPerDay;
  // The remainder keeps its sign in C++: a clock stepped back to -100 becomes HundredthsPerDay -
  // 100.
  if (t < 0) t += HundredthsPerDay;
  return static_cast<int32_t>(t);
}

void ScriptedDevice::Present(const Screen& screen) {
  // Only the address is kept, so the screen must outlive the waits that read it.
  Presented = &screen;
  if (OnPresent) OnPresent(screen);
}

void ScriptedDevice::DeliverDue(InputSink& sink, bool& delivered) {
  while (!Entries.empty() && Entries.front().At && *Entries.front().At <= Now) {
    for (const auto& event : Entries.front().Events) sink.Deliver(event);
    Entries.pop_front();
    delivered = true;
  }
}

void ScriptedDevice::WaitInput(int64_t timeoutMs, InputSink& sink) {
  bool delivered = false;
  DeliverDue(sink, delivered);
  if (delivered || timeoutMs == 0) return;

  if (timeoutMs < 0) {
    // The services present the screen before every blocking wait.
    if (Presented && Presented->Graphics && Presented->Version != SnapshotVersion) {
      SnapshotVersion = Presented->Version;
      // Called before the test for an empty script, so the callback sees the last screen too and
      // can still add entries for this wait.
      if (OnGraphicsWait) OnGraphicsWait(*Presented);
    }
    if (Entries.empty()) throw ScriptExhausted{};
    Entry& next = Entries.front();
    if (next.At) Now = std::max(Now, *next.At);
    for (const auto& event : next.Events) sink.Deliver(event);
    Entries.pop_front();
    return;
  }

  // From Now 100 with a timeout of 50, an entry at 130 ends the wait at 130; with none due by 150,
  // Now becomes 150 plus OversleepMs.
  if (!Entries.empty() && Entries.front().At && *Entries.front().At <= Now + timeoutMs) {
    Now = *Entries.front().At;
    DeliverDue(sink, delivered);
    return;
  }
  Now += timeoutMs + Options.OversleepMs;
}
