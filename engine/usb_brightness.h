// The brightness and step the USB controller is to get with the next pass: taken from
// BrightBar and StepBar once BrightnessDirty is set (a bar moved, start-up, a controller that
// came back), which clears the flag; none otherwise.
//
// Thread: the engine thread; the main thread sets the flag and the bars.
#pragma once

#include <optional>

#include "core/control_store.h"
#include "core/process_state.h"
#include "engine/engine_outputs.h"

namespace glimmora {

std::optional<UsbBrightness> TakeUsbBrightness(ProcessState& state, const ControlStore& store);

}  // namespace glimmora
