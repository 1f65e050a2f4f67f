// Where the engine hands its output frames. The real implementation is the device list
// (devices/frame_fan_out.h), which passes each frame on to the devices without waiting for
// them; tests record the frames.
//
// Thread: called from the engine thread only.
#pragma once

#include "engine/output_frame.h"

namespace glimmora {

class EngineOutputs {
 public:
  virtual ~EngineOutputs() = default;
  virtual void Send(const OutputFrame& frame) = 0;
};

}  // namespace glimmora
