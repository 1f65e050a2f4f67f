// The USB controller as an output device: the port bytes of the lamps through the pin
// assignment of the PinCombo lists (devices/usb_port_bytes.h), then brightness and step when
// given; off: all pins off (the bare port tags, sent only while a controller is open).
//
// Thread: as every output device (devices/output_device.h).
#pragma once

#include "devices/output_device.h"

namespace glimmora {

class ControlStore;
class UsbLink;

class UsbOutput : public OutputDevice {
 public:
  UsbOutput(UsbLink& usb, const ControlStore& store) : usb_(usb), store_(store) {}
  // Without a controller the link writes nothing: its sender thread is not woken for it.
  bool Takes(const OutputFrame& frame) const override;
  void Send(const OutputFrame& frame) override;
  void SwitchOff() override;
  bool Ready() const override;

 private:
  UsbLink& usb_;
  const ControlStore& store_;
};

}  // namespace glimmora
