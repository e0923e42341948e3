// The one small interface a device implements. Everything above it (console, keyboard, clock and
// graphics services, and the program) is shared; a device only shows the screen, waits for input,
// tells the time and beeps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct Screen;

constexpr int32_t HundredthsPerDay = 24 * 60 * 60 * 100;

// The services keep at most this many keys typed ahead and drop the rest, so a held key or a long
// paste cannot grow memory while nothing reads; a device that holds input between two waits need
// hold no more (a Ctrl-Break is never dropped).
constexpr std::size_t TypeAheadLimit = 4096;

enum class InputKind : uint8_t {
  Key,    // Code 1..255, or Code 0 with Scan for a key that has no character code
  Break,  // Ctrl-Break (or what stands for it on the device)
};

struct InputEvent {
  InputKind Kind = InputKind::Key;
  uint8_t Code = 0;
  uint8_t Scan = 0;
};

// Where a device puts the input it receives during a wait.
class InputSink {
 public:
  virtual void Deliver(const InputEvent& event) = 0;

 protected:
  ~InputSink() = default;
};

class Device {
 public:
  virtual ~Device() = default;

  // Graphics adapter detection: false when this device cannot show a graphics frame.
  virtual bool HasGraphics() = 0;
  // Why it cannot, for the user.
  virtual std::string NoGraphicsReason() { return "this device shows no graphics"; }

  // Text was written to the text screen (already applied to the screen model), in output order.
  virtual void TextWritten(std::string_view bytes) { (void)bytes; }
  // The text screen was blanked and the cursor homed.
  virtual void TextCleared() {}
  // The screen switched between text and graphics.
  virtual void ModeChanged(bool graphics) { (void)graphics; }

  // Show the screen as it is now. Called when it changed, at most once a frame, and always
  // before a blocking wait.
  virtual void Present(const Screen& screen) = 0;
  // The shortest time between two presents while the program runs without waiting.
  virtual int FrameIntervalMs() const { return 16; }

  // Wait up to timeoutMs (negative: without limit) for input, handing every event to sink. Returns
  // as soon as at least one event was delivered, or when the time is up.
  virtual void WaitInput(int64_t timeoutMs, InputSink& sink) = 0;

  // A monotonic clock in milliseconds; never steps. The system's unless a device has its own.
  virtual int64_t NowMs();
  // The local time of day, in hundredths of a second since midnight (0 to HundredthsPerDay - 1).
  virtual int32_t LocalTimeOfDay();

  virtual void Beep() {}
};

// The device in use, set by UseDevice, which takes ownership. The entry point chooses it; a
// device that stands in for a better one (the terminal for a window that could not open) comes
// with why the better one did not, for the reason given when graphics cannot start.
Device& TheDevice();
void UseDevice(std::unique_ptr<Device> device, std::string whyNotBetter = "");
void CloseDevice();
// Why the device in use shows no graphics, with why a better device is not in use.
std::string NoGraphicsReason();
