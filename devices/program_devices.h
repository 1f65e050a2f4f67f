// The program's output devices, in their shutdown order: USB controller, parallel port,
// lock-key LEDs, DMX (devices/usb_output.h, lpt_output.h, lock_led_output.h, dmx_output.h).
// The running program sends its frames to all four (devices/frame_fan_out.h); the lights-off
// run switches off those it can reach (app/lights_off.h).
//
// Thread: any; the devices are used as their own headers say.
#pragma once

#include <memory>
#include <vector>

#include "devices/output_device.h"

namespace glimmora {

class ControlStore;
class DmxLibrary;
class KeyboardLeds;
class PortLibrary;
class UsbLink;

// What the devices drive; a device whose link is absent is left out of the list.
struct DeviceLinks {
  UsbLink* usb = nullptr;
  PortLibrary* port = nullptr;
  KeyboardLeds* keyboard = nullptr;
  DmxLibrary* dmx = nullptr;
};

// The devices over `links`, in shutdown order; the USB controller and the parallel port read
// their options from `store`. The links and the store must outlive the devices.
std::vector<std::unique_ptr<OutputDevice>> ProgramDevices(const ControlStore& store, const DeviceLinks& links);

}  // namespace glimmora
