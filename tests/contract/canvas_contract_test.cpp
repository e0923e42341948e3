// The device contract on the canvas device, on a fake page (its time virtual, its canvas RGBA
// pixels), during a run.
#include "canvas/canvas.h"
#include "contract/device_contract.h"
#include "fake_page.h"
#include "picture/text_raster.h"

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
    // The picture area is 640x480: the graphics frame fills it, the text screen (640x400) is
    // 40 rows down.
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
    if (Page.Width != 640 || Page.Height != 480)
      return "the canvas is " + std::to_string(Page.Width) + "x" + std::to_string(Page.Height);
    int wrong = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const Rgb& want = (*palette)[frame[static_cast<std::size_t>(y * width + x)] & 15];
        wrong +=
            Page.Pixel(x, y + top) != static_cast<uint32_t>(want.R << 16 | want.G << 8 | want.B);
      }
    return wrong == 0 ? "" : std::to_string(wrong) + " pixels differ";
  }
  int64_t SlackMs() const { return 0; }  // virtual time is exact

 private:
  FakePage Page;  // before the device, which starts on it
  CanvasDevice* Canvas;
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(CanvasDevice, DeviceContract, CanvasSubject);
