// What every device promises the shared services, checked the same way on each: this header holds
// the cases, and each device's file (beside it) a Subject for it and one instantiation:
//   INSTANTIATE_TYPED_TEST_SUITE_P(NameDevice, DeviceContract, NameSubject);
// A Subject is a ContractSubject with the means to act on its device from outside and to see
// what it shows:
//   void TypeX();      // the key 'x' as a person would type it
//   void SendBreak();  // Ctrl-Break, or what stands for it on the device
//   // "" when the device shows screen as presented, else what differs; nullopt: cannot tell.
//   std::optional<std::string> Shows(const Screen& screen);
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/device.h"
#include "device/palette.h"
#include "device/screen.h"
#include "shown_picture.h"

class ContractSubject {
 public:
  Device& Get() { return *Owned; }
  // False when the device cannot run here: its cases are skipped.
  bool Ready() const { return Owned != nullptr; }
  // How late the device's clock may find a wait, beyond a frame: waits are never timed tightly
  // here, only against a device that ignores its timeout or blocks.
  int64_t SlackMs() const { return 1000; }

 protected:
  std::unique_ptr<Device> Owned;
};

// Shows for a device whose picture area is 640x480 pixels: the graphics frame fills it, the text
// screen (640x400) is 40 rows down between bars. colour(x, y) is the area's pixel as 0xRRGGBB; ""
// when every pixel is as screen has it, else how many differ.
template <typename Colour>
std::string PictureAreaDiffers(const Screen& screen, const Colour& colour) {
  const int wrong = PixelsNotShowing(screen, 640, 480, colour);
  return wrong == 0 ? "" : std::to_string(wrong) + " pixels differ";
}

template <typename Subject>
class DeviceContract : public testing::Test {
 protected:
  void SetUp() override {
    Subject_ = std::make_unique<Subject>();
    if (!Subject_->Ready()) GTEST_SKIP() << "the device cannot run here";
  }
  Device& Dev() { return Subject_->Get(); }

  struct Collect final : InputSink {
    void Deliver(const InputEvent& event) override { Events.push_back(event); }
    std::vector<InputEvent> Events;
  };
  // Waits without limit until something came; a device may come back without input now and
  // then (the window does every second), so a few rounds.
  std::vector<InputEvent> WaitForSomething() {
    Collect sink;
    for (int round = 0; round < 10 && sink.Events.empty(); ++round) Dev().WaitInput(-1, sink);
    return sink.Events;
  }

  // A text screen with a line on it, presented as the services present one.
  Screen TextScreen() {
    Screen screen;
    screen.Cells.fill(' ');
    const std::string line = "Contract 1.5 -2";
    std::copy(line.begin(), line.end(), screen.Cells.begin());
    screen.CursorColumn = static_cast<int>(line.size());
    Dev().ModeChanged(false);
    Dev().TextCleared();
    Dev().TextWritten(line);
    return screen;
  }
  // A graphics frame: one horizontal and one vertical line through it, full length.
  Screen GraphicsScreen() {
    Screen screen;
    screen.Graphics = true;
    screen.Width = 640;
    screen.Height = 480;
    screen.Palette = StandardPalette;
    screen.Pixels.assign(640 * 480, 0);
    for (int x = 0; x < 640; ++x) screen.Pixels[static_cast<std::size_t>(300 * 640 + x)] = 15;
    for (int y = 0; y < 480; ++y) screen.Pixels[static_cast<std::size_t>(y * 640 + 200)] = 14;
    Dev().ModeChanged(true);
    return screen;
  }
  void ExpectShown(const Screen& screen) {
    // A device may show a present a moment later (an X server draws on its own time, the canvas
    // at the program's next wait).
    std::optional<std::string> differs;
    for (int attempt = 0; attempt < 20; ++attempt) {
      differs = Subject_->Shows(screen);
      if (!differs || differs->empty()) break;
      Collect ignored;
      Dev().WaitInput(50, ignored);
    }
    if (differs) {
      EXPECT_EQ(*differs, "");
    }
  }

  std::unique_ptr<Subject> Subject_;
};

TYPED_TEST_SUITE_P(DeviceContract);

TYPED_TEST_P(DeviceContract, AZeroWaitReturnsAtOnce) {
  typename TestFixture::Collect sink;
  const int64_t start = this->Dev().NowMs();
  for (int i = 0; i < 10; ++i) this->Dev().WaitInput(0, sink);
  EXPECT_TRUE(sink.Events.empty());
  EXPECT_LE(this->Dev().NowMs() - start, this->Subject_->SlackMs());
}

TYPED_TEST_P(DeviceContract, ATimeoutIsKeptWithinAFrame) {
  for (int64_t timeout : {1, 25, 120}) {
    typename TestFixture::Collect sink;
    const int64_t start = this->Dev().NowMs();
    this->Dev().WaitInput(timeout, sink);
    const int64_t took = this->Dev().NowMs() - start;
    EXPECT_TRUE(sink.Events.empty());
    EXPECT_GE(took, timeout);
    EXPECT_LE(took, timeout + this->Dev().FrameIntervalMs() + this->Subject_->SlackMs()) << timeout;
  }
}

TYPED_TEST_P(DeviceContract, AWaitReturnsOnceAnEventCame) {
  this->Subject_->TypeX();
  typename TestFixture::Collect sink;
  const int64_t start = this->Dev().NowMs();
  constexpr int64_t Long = 20000;
  while (sink.Events.empty() && this->Dev().NowMs() - start < Long)
    this->Dev().WaitInput(Long, sink);
  ASSERT_FALSE(sink.Events.empty());
  EXPECT_LT(this->Dev().NowMs() - start, Long);  // it came back for the key, not at the timeout
  EXPECT_EQ(sink.Events.front().Kind, InputKind::Key);
  EXPECT_EQ(sink.Events.front().Code, 'x');
}

TYPED_TEST_P(DeviceContract, BreakArrivesAsBreak) {
  this->Subject_->SendBreak();
  const std::vector<InputEvent> events = this->WaitForSomething();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front().Kind, InputKind::Break);
}

TYPED_TEST_P(DeviceContract, TheClockNeverGoesBack) {
  typename TestFixture::Collect sink;
  int64_t last = this->Dev().NowMs();
  for (int i = 0; i < 200; ++i) {
    this->Dev().WaitInput(i % 3, sink);
    const int64_t now = this->Dev().NowMs();
    ASSERT_GE(now, last);
    last = now;
  }
}

TYPED_TEST_P(DeviceContract, ATextPresentShowsTheTextScreen) {
  const Screen screen = this->TextScreen();
  this->Dev().Present(screen);
  this->ExpectShown(screen);
}

TYPED_TEST_P(DeviceContract, AGraphicsPresentShowsTheFrame) {
  const Screen screen = this->GraphicsScreen();
  this->Dev().Present(screen);
  this->ExpectShown(screen);
  this->Dev().ModeChanged(false);
}

REGISTER_TYPED_TEST_SUITE_P(DeviceContract, AZeroWaitReturnsAtOnce, ATimeoutIsKeptWithinAFrame,
                            AWaitReturnsOnceAnEventCame, BreakArrivesAsBreak, TheClockNeverGoesBack,
                            ATextPresentShowsTheTextScreen, AGraphicsPresentShowsTheFrame);
