// The device contract on the window device, on the X display named by
// MATRIX_PLANE_CONTRACT_DISPLAY (tests/e2e/contract.sh starts a private Xvfb for it; without it
// the cases are skipped).
#include <cstdio>
#include <cstdlib>

#include "contract/device_contract.h"
#include "window/window.h"

namespace {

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

class WindowSubject final : public ContractSubject {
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
  void TypeX() { Capture("timeout 10 xdotool key x"); }
  void SendBreak() { Capture("timeout 10 xdotool key ctrl+Pause"); }
  std::optional<std::string> Shows(const Screen& screen) {
    // The window opens at 640x480 on the 1024x768 display: the picture area at its own size.
    const std::string rgb =
        Capture("timeout 10 xwd -silent -id " + Id + " | convert xwd:- -depth 8 rgb:-");
    if (rgb.size() != 640u * 480u * 3u)
      return "captured " + std::to_string(rgb.size()) + " bytes, not a 640x480 picture";
    return PictureAreaDiffers(screen, [&](int x, int y) {
      const auto* got =
          reinterpret_cast<const uint8_t*>(rgb.data()) + static_cast<std::size_t>(y * 640 + x) * 3;
      return static_cast<uint32_t>(got[0] << 16 | got[1] << 8 | got[2]);
    });
  }

 private:
  std::string Id;
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(WindowDevice, DeviceContract, WindowSubject);
