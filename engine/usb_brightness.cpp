#include "engine/usb_brightness.h"

#include "core/control_ids.h"

namespace glimmora {

// Cleared before the bars are read, so a bar moved meanwhile marks the values dirty again for
// the next pass.
std::optional<UsbBrightness> TakeUsbBrightness(ProcessState& state, const ControlStore& store) {
  if (state.BrightnessDirty.exchange(0) != 1) return std::nullopt;
  return UsbBrightness{store.State(BrightBar), store.State(StepBar)};
}

}  // namespace glimmora
