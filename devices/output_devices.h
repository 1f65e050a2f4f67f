// The program's four output devices, each on the device class it drives:
// - UsbOutput: the port bytes, then brightness and step when given; off: all pins off (0, 64,
//   128, sent only while a controller is open).
// - LptOutput: register 888 (data), then 890 (control), while the port library reaches a
//   port; off: 888 <- 0, 890 <- 11, then the port library is unloaded.
// - LockLedOutput: Num, Caps, then Scroll Lock; off: nothing (the lock keys get their saved
//   states back when the program ends).
// - DmxOutput: the DMX changes in their order through ChannelSet, from the engine's thread
//   when the DMX library says its calls never wait; off: channels 1..19 <- 0.
#pragma once

#include "devices/output_device.h"

namespace glimmora {

class DmxLibrary;
class KeyboardLeds;
class PortLibrary;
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

class LptOutput : public OutputDevice {
 public:
  explicit LptOutput(PortLibrary& port) : port_(port) {}
  // A library that reaches no port would drop the writes: its sender thread is not woken.
  bool Takes(const OutputFrame& frame) const override { return frame.lpt.has_value() && Ready(); }
  void Send(const OutputFrame& frame) override;
  void SwitchOff() override;
  bool Ready() const override;

 private:
  PortLibrary& port_;
};

class LockLedOutput : public OutputDevice {
 public:
  explicit LockLedOutput(KeyboardLeds& keyboard) : keyboard_(keyboard) {}
  bool Takes(const OutputFrame& frame) const override { return frame.lockLeds.has_value(); }
  void Send(const OutputFrame& frame) override;
  void SwitchOff() override {}
  bool Ready() const override { return true; }

 private:
  KeyboardLeds& keyboard_;
};

class DmxOutput : public OutputDevice {
 public:
  explicit DmxOutput(DmxLibrary& dmx) : dmx_(dmx) {}
  bool Takes(const OutputFrame& frame) const override { return frame.dmxCount > 0 && Ready(); }
  void Send(const OutputFrame& frame) override;
  bool NeverWaits() const override;
  void SwitchOff() override;
  bool Ready() const override;

 private:
  DmxLibrary& dmx_;
};

}  // namespace glimmora
