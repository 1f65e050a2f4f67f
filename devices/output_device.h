// One device the engine's output frames go to: it sends its part of a frame, switches itself
// off at exit and reports whether it is there to take frames.
//
// Thread: Send runs on the device's own sender thread (devices/frame_fan_out.h), or, for a
// device whose sends never wait (NeverWaits: DMX with the shipped library), on the engine
// thread within the fan-out's Send; SwitchOff on the main thread once no Send can follow;
// Ready on any thread.
#pragma once

#include "engine/output_frame.h"

namespace glimmora {

class OutputDevice {
 public:
  virtual ~OutputDevice() = default;
  // True when the frame has a part for this device.
  virtual bool Takes(const OutputFrame& frame) const = 0;
  // Sends the device's part of the frame; it may block for as long as the device takes.
  virtual void Send(const OutputFrame& frame) = 0;
  // The device's all-off values, sent and flushed.
  virtual void SwitchOff() = 0;
  // True while the device is there (controller open, library loaded).
  virtual bool Ready() const = 0;
  // True when Send only hands the values on and returns at once, whatever the device does:
  // such a device is sent to from the caller's thread, without waking a thread of its own.
  virtual bool NeverWaits() const { return false; }
};

}  // namespace glimmora
