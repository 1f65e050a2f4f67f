// The USB controller as an output device: the port bytes, then brightness and step when
// given; off: all pins off (0, 64, 128, sent only while a controller is open).
//
// Thread: as every output device (devices/output_device.h).
#pragma once

#include "devices/output_device.h"

namespace glimmora {

class UsbLink;

class UsbOutput : public OutputDevice {
 public:
  explicit UsbOutput(UsbLink& usb) : usb_(usb) {}
  // Without a controller the link writes nothing: its sender thread is not woken for it.
  bool Takes(const OutputFrame& frame) const override;
  void Send(const OutputFrame& frame) override;
  void SwitchOff() override;
  bool Ready() const override;

 private:
  UsbLink& usb_;
};

}  // namespace glimmora
