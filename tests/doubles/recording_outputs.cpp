/*
 * Turns each output frame into text lines by computing the USB bytes, LPT registers and DMX
 * changes from the frame and the store, then appends them to the recorder's list.
 */
#include "tests/doubles/recording_outputs.h"

#include "core/control_ids.h"
#include "devices/lpt_registers.h"
#include "devices/usb_port_bytes.h"

namespace glimmora {

std::vector<std::string> FrameLines(const OutputFrame& frame, const ControlStore& store, DmxShadow* dmx) {
  std::vector<std::string> lines;
  // A frame without lock LEDs or lamps adds no lines for them; the DMX lines come from the shadow
  // either way.
  if (frame.lockLeds) {
    const char keys[3] = {'n', 'c', 's'};
    for (int i = 0; i < 3; ++i)
      lines.push_back(std::string("led ") + keys[i] + " " + std::to_string((*frame.lockLeds)[i]));
  }
  if (frame.lamps) {
    const UsbPortBytes usb = UsbPortBytesOf(frame.lamps->on, PinSelectionOf(store));
    lines.push_back("usb " + std::to_string(usb.c) + " " + std::to_string(usb.b) + " " + std::to_string(usb.d));
    // With LptToggle other than 1 the registers are computed from 0 instead of the lamps'
    // switched-on value.
    const LptRegisters lpt = LptRegistersOf(store.State(LptToggle) == 1 ? frame.lamps->switchedOn : 0);
    lines.push_back("lpt 888 " + std::to_string(lpt.data));
    lines.push_back("lpt 890 " + std::to_string(lpt.control));
  }
  DmxShadow fresh;
  std::array<DmxChange, OutputFrame::kMaxDmxChanges> changes;
  // Without a caller's shadow a fresh one is used on each call; RecordingOutputs passes its own
  // dmx_, so one shadow carries over from frame to frame.
  const int count = (dmx != nullptr ? *dmx : fresh).Pass(frame, changes);
  for (int i = 0; i < count; ++i) {
    lines.push_back("dmx " + std::to_string(changes[i].channel) + " " + std::to_string(changes[i].value));
  }
  return lines;
}

void RecordingOutputs::Send(const OutputFrame& frame) {
  // Returning before FrameLines means no strings are built or pushed while recording is off.
  if (!recording) return;
  for (std::string& line : FrameLines(frame, store_, &dmx_)) calls.push_back(std::move(line));
}

}  // namespace glimmora
