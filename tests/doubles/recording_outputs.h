// Records every output frame the engine sends, as text lines in the order the parts go out:
// "led n 1" (Num, Caps, Scroll Lock), "usb 0 64 128", "lpt 888 5", "lpt 890 11", "dmx 3 20".
#pragma once

#include <string>
#include <vector>

#include "engine/engine_outputs.h"

namespace glimmora {

class RecordingOutputs : public EngineOutputs {
 public:
  void Send(const OutputFrame& frame) override;

  std::vector<std::string> calls;
  // With recording off the frames are dropped, so that the outputs themselves allocate nothing.
  bool recording = true;
};

// The frame as the lines RecordingOutputs records.
std::vector<std::string> FrameLines(const OutputFrame& frame);

}  // namespace glimmora
