/*
 * Adapts UsbLink to the output-device interface: a frame with lamps becomes one USB pass, and
 * switching off sends the three bare port tags.
 */
#include "devices/usb_output.h"

#include "devices/usb_link.h"
#include "devices/usb_port_bytes.h"

namespace glimmora {

bool UsbOutput::Takes(const OutputFrame& frame) const { return frame.lamps.has_value() && usb_.Present(); }

void UsbOutput::Send(const OutputFrame& frame) {
  if (!frame.lamps) return;
  // The pin assignment is read from the store on every frame, so a changed PinCombo selection
  // applies from the next pass.
  const UsbPortBytes bytes = UsbPortBytesOf(frame.lamps->on, PinSelectionOf(store_));
  usb_.SendUsbPass(bytes.c, bytes.b, bytes.d, frame.lamps->brightness);
}

void UsbOutput::SwitchOff() {
  usb_.SendUsbCommand(kUsbTagC);
  usb_.SendUsbCommand(kUsbTagB);
  usb_.SendUsbCommand(kUsbTagD);
}

bool UsbOutput::Ready() const { return usb_.Connected(); }

}  // namespace glimmora
