#include "devices/usb_output.h"

#include "devices/usb_link.h"

namespace glimmora {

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

}  // namespace glimmora
