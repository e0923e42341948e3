// The device contract on the scripted device.
#include "contract/device_contract.h"
#include "scripted/scripted.h"

namespace {

class ScriptedSubject final : public ContractSubject {
 public:
  ScriptedSubject() {
    auto device = std::make_unique<ScriptedDevice>();
    // Kept before the move, because Owned sees only a Device and the scripting calls need the
    // concrete type.
    Script = device.get();
    Owned = std::move(device);
  }
  // Stamped with the current virtual time, not zero, since earlier waits may have advanced the
  // clock.
  void TypeX() { Script->AddText("x", Script->VirtualMs()); }
  void SendBreak() { Script->AddBreak(Script->VirtualMs()); }
  std::optional<std::string> Shows(const Screen& screen) {
    // Compares addresses, not contents: an equal copy would fail.
    return Script->PresentedScreen() == &screen ? "" : "not the screen presented";
  }
  int64_t SlackMs() const { return 0; }  // virtual time is exact

 private:
  ScriptedDevice* Script;
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(ScriptedDevice, DeviceContract, ScriptedSubject);
