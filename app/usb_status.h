// The USB status label: "USBON" (green) or "USBOFF" (red) on UsbStatusLabel, from the presence
// the USB link reports.
//
// Thread: main thread.
#pragma once

#include <cstdint>

namespace glimmora {

class ControlStore;
class UsbLink;

inline constexpr std::uint32_t kUsbOnColour = 65295;  // red 15, green 255, blue 0
inline constexpr std::uint32_t kUsbOffColour = 255;   // red

void ShowUsbStatus(ControlStore& store, bool present);

// The link's presence check; the label changes with the presence.
void CheckUsbAndShowStatus(UsbLink& usb, ControlStore& store);

}  // namespace glimmora
