// Records every output frame the engine sends, as text lines in the order the devices send
// the parts, with the bytes they make of them: "led n 1" (Num, Caps, Scroll Lock),
// "usb 0 64 128", "lpt 888 5", "lpt 890 11", "dmx 3 20". The USB bytes follow the store's
// pin lists and the LPT registers its LptToggle, as the devices read them; the DMX values are
// those the DMX device's shadow lets through.
#pragma once

#include <string>
#include <vector>

#include "core/control_store.h"
#include "devices/dmx_shadow.h"
#include "engine/engine_outputs.h"

namespace glimmora {

class RecordingOutputs : public EngineOutputs {
 public:
  explicit RecordingOutputs(const ControlStore& store) : store_(store) {}
  void Send(const OutputFrame& frame) override;

  std::vector<std::string> calls;
  // With recording off the frames are dropped, so that the outputs themselves allocate nothing.
  bool recording = true;

 private:
  const ControlStore& store_;
  DmxShadow dmx_;
};

// The frame as the lines RecordingOutputs records, with the DMX values `dmx` lets through (a
// new shadow when none is given).
std::vector<std::string> FrameLines(const OutputFrame& frame, const ControlStore& store, DmxShadow* dmx = nullptr);

}  // namespace glimmora
