// What every device promises the shared services, checked the same way on each: the scripted
// device, the terminal device on a pseudo-terminal, and the window device on an X display named
// by MATRIX_PLANE_CONTRACT_DISPLAY (tests/e2e/contract.sh starts a private Xvfb for it; without
// it the window's cases are skipped).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "device/device.h"
#include "device/screen.h"
#include "fake_terminal.h"
#include "picture/font.h"
#include "picture/text_raster.h"
#include "runtime/driver_file.h"
#include "scripted/scripted.h"
#include "terminal/terminal.h"
#include "window/window.h"

namespace {

// A device with the means to act on it from outside and to see what it shows.
class Subject {
 public:
  virtual ~Subject() = default;
  Device& Get() { return *Owned; }
  // Makes the device receive the key 'x' or Ctrl-Break as a person would.
  virtual void TypeX() = 0;
  virtual void SendBreak() = 0;
  // "" when the device shows screen as presented, else what differs; nullopt when it cannot tell.
  virtual std::optional<std::string> Shows(const Screen& screen) = 0;
  // How late a real device's clock may find a wait, beyond a frame: waits are never timed
  // tightly here, only against a device that ignores its timeout or blocks.
  virtual int64_t SlackMs() const { return 1000; }

 protected:
  std::unique_ptr<Device> Owned;
};

class ScriptedSubject final : public Subject {
 public:
  ScriptedSubject() {
    auto device = std::make_unique<ScriptedDevice>();
    Script = device.get();
    Owned = std::move(device);
  }
  void TypeX() override { Script->AddText("x", Script->VirtualMs()); }
  void SendBreak() override { Script->AddBreak(Script->VirtualMs()); }
  std::optional<std::string> Shows(const Screen& screen) override {
    return Script->PresentedScreen() == &screen ? "" : "not the screen presented";
  }
  int64_t SlackMs() const override { return 0; }  // virtual time is exact

 private:
  ScriptedDevice* Script;
};

class TerminalSubject final : public Subject {
 public:
  static constexpr int Columns = 80, Rows = 24;
  TerminalSubject() {
    // A terminal that can show the braille frame.
    setenv("TERM", "xterm", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    winsize size{};
    size.ws_col = Columns;
    size.ws_row = Rows;
    int tty = -1;
    if (openpty(&Master, &tty, nullptr, nullptr, &size) != 0) return;
    fcntl(Master, F_SETFL, fcntl(Master, F_GETFL) | O_NONBLOCK);
    Owned = OpenTerminalDevice(tty);
  }
  ~TerminalSubject() override {
    Owned.reset();
    if (Master >= 0) close(Master);
  }
  bool Ready() const { return Owned != nullptr; }
  void TypeX() override { Send("x"); }
  void SendBreak() override { Send("\x03"); }  // Ctrl-C stands for Ctrl-Break in a terminal
  std::optional<std::string> Shows(const Screen& screen) override {
    Grid.Feed(Drain());
    if (!screen.Graphics) {
      // The text passes straight through: the first row as written.
      const std::string row = Grid.RowText(0);
      const std::string want(reinterpret_cast<const char*>(screen.Cells.data()), Columns);
      return row == want ? "" : "row 0 is \"" + row + "\"";
    }
    // The braille frame: a full-width horizontal line of the frame lights one row of cells
    // across the picture, a full-height vertical line one column down it.
    int fullRows = 0, fullColumns = 0;
    auto lit = [&](int c, int r) { return Grid.At(c, r) > 0x2800 && Grid.At(c, r) <= 0x28ff; };
    int left = Columns, right = -1;
    for (int r = 0; r < Rows; ++r)
      for (int c = 0; c < Columns; ++c)
        if (lit(c, r)) left = std::min(left, c), right = std::max(right, c);
    for (int r = 0; r < Rows; ++r) {
      bool full = right >= left;
      for (int c = left; c <= right && full; ++c) full = lit(c, r);
      fullRows += full;
    }
    for (int c = 0; c < Columns; ++c) {
      int count = 0;
      for (int r = 0; r < Rows; ++r) count += lit(c, r);
      fullColumns += count >= Rows - 1;  // the picture is 4:3 in a 80x24 terminal: all rows
    }
    if (fullRows != 1 || fullColumns != 1)
      return "rows lit across: " + std::to_string(fullRows) +
             ", columns lit down: " + std::to_string(fullColumns);
    return "";
  }

 private:
  void Send(std::string_view bytes) {
    [[maybe_unused]] ssize_t n = write(Master, bytes.data(), bytes.size());
  }
  // What the device wrote so far; stops when the terminal has been quiet for a moment.
  std::string Drain() {
    std::string out;
    char buffer[4096];
    for (int quiet = 0; quiet < 2;) {
      pollfd fd{Master, POLLIN, 0};
      if (poll(&fd, 1, 100) <= 0) {
        ++quiet;
        continue;
      }
      const ssize_t n = read(Master, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }
  int Master = -1;
  FakeTerminal Grid{Columns, Rows};
};

// Runs a shell command (bounded by timeout in the command itself); its standard output.
std::string Capture(const std::string& command) {
  std::string out;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

class WindowSubject final : public Subject {
 public:
  WindowSubject() {
    const char* display = std::getenv("MATRIX_PLANE_CONTRACT_DISPLAY");
    if (!display) return;
    setenv("DISPLAY", display, 1);
    std::string whyNot;
    Owned = OpenWindowDevice(whyNot);
    if (!Owned) return;
    Id = Capture(
        "timeout 10 xdotool search --sync --onlyvisible --name '^matrix-plane$' | head -n 1");
    while (!Id.empty() && Id.back() == '\n') Id.pop_back();
    Capture("timeout 10 xdotool windowfocus --sync " + Id);
    // What an earlier window of this process left in SDL's queue is not this test's input.
    struct Discard final : InputSink {
      void Deliver(const InputEvent&) override {}
    } discard;
    for (int i = 0; i < 5; ++i) Owned->WaitInput(20, discard);
  }
  bool Ready() const { return Owned != nullptr && !Id.empty(); }
  void TypeX() override { Capture("timeout 10 xdotool key x"); }
  void SendBreak() override { Capture("timeout 10 xdotool key ctrl+Pause"); }
  std::optional<std::string> Shows(const Screen& screen) override {
    // The window opens at 640x480 on the 1024x768 display: the picture at its own size, the
    // text screen (640x400) 40 rows down.
    std::vector<uint8_t> frame = screen.Pixels;
    const std::array<Rgb, 16>* palette = &screen.Palette;
    int top = 0;
    if (!screen.Graphics) {
      RasterText(screen, frame);
      palette = &StandardPalette;
      top = 40;
    }
    const int width = screen.Graphics ? screen.Width : TextFrameWidth;
    const int height = screen.Graphics ? screen.Height : TextFrameHeight;
    const std::string rgb =
        Capture("timeout 10 xwd -silent -id " + Id + " | convert xwd:- -depth 8 rgb:-");
    if (rgb.size() != 640u * 480u * 3u)
      return "captured " + std::to_string(rgb.size()) + " bytes, not a 640x480 picture";
    int wrong = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const Rgb& want = (*palette)[frame[static_cast<std::size_t>(y * width + x)] & 15];
        const auto* got = reinterpret_cast<const uint8_t*>(rgb.data()) +
                          (static_cast<std::size_t>((y + top) * 640 + x) * 3);
        wrong += got[0] != want.R || got[1] != want.G || got[2] != want.B;
      }
    return wrong == 0 ? "" : std::to_string(wrong) + " pixels differ";
  }

 private:
  std::string Id;
};

using Factory = std::function<std::unique_ptr<Subject>()>;

struct Named {
  const char* Name;
  Factory Make;
};

// gtest names a parameter by this, instead of dumping its bytes.
void PrintTo(const Named& named, std::ostream* out) {
  *out << named.Name;
}

class DeviceContract : public testing::TestWithParam<Named> {
 protected:
  void SetUp() override {
    Subject_ = GetParam().Make();
    if (!Subject_) GTEST_SKIP() << GetParam().Name << " cannot run here";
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
    // A device may show a present a moment later (an X server draws on its own time).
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

TEST_P(DeviceContract, AZeroWaitReturnsAtOnce) {
  Collect sink;
  const int64_t start = Dev().NowMs();
  for (int i = 0; i < 10; ++i) Dev().WaitInput(0, sink);
  EXPECT_TRUE(sink.Events.empty());
  EXPECT_LE(Dev().NowMs() - start, Subject_->SlackMs());
}

TEST_P(DeviceContract, ATimeoutIsKeptWithinAFrame) {
  for (int64_t timeout : {1, 25, 120}) {
    Collect sink;
    const int64_t start = Dev().NowMs();
    Dev().WaitInput(timeout, sink);
    const int64_t took = Dev().NowMs() - start;
    EXPECT_TRUE(sink.Events.empty());
    EXPECT_GE(took, timeout);
    EXPECT_LE(took, timeout + Dev().FrameIntervalMs() + Subject_->SlackMs()) << timeout;
  }
}

TEST_P(DeviceContract, AWaitReturnsOnceAnEventCame) {
  Subject_->TypeX();
  Collect sink;
  const int64_t start = Dev().NowMs();
  constexpr int64_t Long = 20000;
  while (sink.Events.empty() && Dev().NowMs() - start < Long) Dev().WaitInput(Long, sink);
  ASSERT_FALSE(sink.Events.empty());
  EXPECT_LT(Dev().NowMs() - start, Long);  // it came back for the key, not at the timeout
  EXPECT_EQ(sink.Events.front().Kind, InputKind::Key);
  EXPECT_EQ(sink.Events.front().Code, 'x');
}

TEST_P(DeviceContract, BreakArrivesAsBreak) {
  Subject_->SendBreak();
  const std::vector<InputEvent> events = WaitForSomething();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front().Kind, InputKind::Break);
}

TEST_P(DeviceContract, TheClockNeverGoesBack) {
  Collect sink;
  int64_t last = Dev().NowMs();
  for (int i = 0; i < 200; ++i) {
    Dev().WaitInput(i % 3, sink);
    const int64_t now = Dev().NowMs();
    ASSERT_GE(now, last);
    last = now;
  }
}

TEST_P(DeviceContract, ATextPresentShowsTheTextScreen) {
  const Screen screen = TextScreen();
  Dev().Present(screen);
  ExpectShown(screen);
}

TEST_P(DeviceContract, AGraphicsPresentShowsTheFrame) {
  const Screen screen = GraphicsScreen();
  Dev().Present(screen);
  ExpectShown(screen);
  Dev().ModeChanged(false);
}

template <typename T>
std::unique_ptr<Subject> Make() {
  auto subject = std::make_unique<T>();
  if constexpr (!std::is_same_v<T, ScriptedSubject>)
    if (!subject->Ready()) return nullptr;
  return subject;
}

INSTANTIATE_TEST_SUITE_P(Scripted, DeviceContract,
                         testing::Values(Named{"the scripted device", Make<ScriptedSubject>}),
                         [](const auto&) { return "Device"; });
INSTANTIATE_TEST_SUITE_P(Terminal, DeviceContract,
                         testing::Values(Named{"the terminal device", Make<TerminalSubject>}),
                         [](const auto&) { return "Device"; });
INSTANTIATE_TEST_SUITE_P(Window, DeviceContract,
                         testing::Values(Named{"the window device", Make<WindowSubject>}),
                         [](const auto&) { return "Device"; });

}  // namespace
