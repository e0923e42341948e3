// The device contract on the canvas device, on a fake page (its time virtual, its canvas RGBA
// pixels), during a run.
#include "canvas/canvas.h"
#include "contract/device_contract.h"
#include "fake_page.h"

namespace {

class CanvasSubject final : public ContractSubject {
 public:
  CanvasSubject() {
    auto device = std::make_unique<CanvasDevice>(FakePage::Host());
    Canvas = device.get();
    Owned = std::move(device);
    Canvas->RunBegins();
  }
  void TypeX() { Canvas->KeyDown({"x", "KeyX", 0}); }
  void SendBreak() { Canvas->Stop(); }
  std::optional<std::string> Shows(const Screen& screen) {
    if (Page.Width != 640 || Page.Height != 480)
      return "the canvas is " + std::to_string(Page.Width) + "x" + std::to_string(Page.Height);
    return PictureAreaDiffers(screen, [&](int x, int y) { return Page.Pixel(x, y); });
  }
  int64_t SlackMs() const { return 0; }  // virtual time is exact

 private:
  FakePage Page;  // before the device, which starts on it
  CanvasDevice* Canvas;
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(CanvasDevice, DeviceContract, CanvasSubject);
