/*
 * Sets the USB status label's text and colour from the USB link's presence.
 */
#include "app/usb_status.h"

#include "core/control_ids.h"
#include "core/control_store.h"
#include "devices/usb_link.h"

namespace glimmora {

void ShowUsbStatus(ControlStore& store, bool present) {
  store.SetText(UsbStatusLabel, present ? "USBON" : "USBOFF");
  store.SetTextColour(UsbStatusLabel, present ? kUsbOnColour : kUsbOffColour);
}

void CheckUsbAndShowStatus(UsbLink& usb, ControlStore& store) {
  // Only a true UsbCheck rewrites the label; otherwise it keeps its last text and colour.
  if (usb.UsbCheck()) ShowUsbStatus(store, usb.Present());
}

}  // namespace glimmora
