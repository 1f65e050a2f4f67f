#include "tests/doubles/recording_outputs.h"

namespace glimmora {

std::vector<std::string> FrameLines(const OutputFrame& frame) {
  std::vector<std::string> lines;
  if (frame.lockLeds) {
    const char keys[3] = {'n', 'c', 's'};
    for (int i = 0; i < 3; ++i)
      lines.push_back(std::string("led ") + keys[i] + " " + std::to_string((*frame.lockLeds)[i]));
  }
  if (frame.usb) {
    lines.push_back("usb " + std::to_string(frame.usb->c) + " " + std::to_string(frame.usb->b) + " " +
                    std::to_string(frame.usb->d));
  }
  if (frame.lpt) {
    lines.push_back("lpt 888 " + std::to_string(frame.lpt->data));
    lines.push_back("lpt 890 " + std::to_string(frame.lpt->control));
  }
  for (int i = 0; i < frame.dmxCount; ++i) {
    lines.push_back("dmx " + std::to_string(frame.dmx[i].channel) + " " + std::to_string(frame.dmx[i].value));
  }
  return lines;
}

void RecordingOutputs::Send(const OutputFrame& frame) {
  if (!recording) return;
  for (std::string& line : FrameLines(frame)) calls.push_back(std::move(line));
}

}  // namespace glimmora
