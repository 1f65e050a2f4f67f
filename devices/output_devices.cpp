#include "devices/output_devices.h"

#include "devices/dmx_library.h"
#include "devices/keyboard_leds.h"
#include "devices/port_library.h"
#include "devices/usb_link.h"

namespace glimmora {

namespace {
constexpr int kDmxLastChannel = 19;
}  // namespace

bool UsbOutput::Takes(const OutputFrame& frame) const { return frame.usb.has_value() && usb_.Present(); }

void UsbOutput::Send(const OutputFrame& frame) {
  if (frame.usb) usb_.SendUsbPass(frame.usb->c, frame.usb->b, frame.usb->d, frame.usb->brightness);
}

void UsbOutput::SwitchOff() {
  usb_.SendUsbCommand(0);
  usb_.SendUsbCommand(64);
  usb_.SendUsbCommand(128);
}

bool UsbOutput::Ready() const { return usb_.Connected(); }

void LptOutput::Send(const OutputFrame& frame) {
  if (!frame.lpt) return;
  port_.WriteLptPort(kLptDataPort, frame.lpt->data);
  port_.WriteLptPort(kLptControlPort, frame.lpt->control);
}

void LptOutput::SwitchOff() {
  port_.WriteLptPort(kLptDataPort, kLptDataIdle);
  port_.WriteLptPort(kLptControlPort, kLptControlIdle);
  port_.Unload();
}

bool LptOutput::Ready() const { return port_.PortPresent(); }

void LockLedOutput::Send(const OutputFrame& frame) {
  if (!frame.lockLeds) return;
  const char keys[3] = {'n', 'c', 's'};
  for (int i = 0; i < 3; ++i) keyboard_.SetKeyboardLed(keys[i], (*frame.lockLeds)[i]);
}

void DmxOutput::Send(const OutputFrame& frame) {
  for (int i = 0; i < frame.dmxCount; ++i) dmx_.ChannelSet(frame.dmx[i].channel, frame.dmx[i].value);
}

void DmxOutput::SwitchOff() {
  for (int channel = 1; channel <= kDmxLastChannel; ++channel) dmx_.ChannelSet(channel, 0);
}

bool DmxOutput::NeverWaits() const { return dmx_.NeverWaits(); }

bool DmxOutput::Ready() const { return dmx_.Loaded(); }

}  // namespace glimmora
