/*
 * Builds the device list from whichever links are set, in the order USB, parallel port, lock-key
 * LEDs, DMX; each absent link drops its device, so the list holds zero to four devices.
 */
#include "devices/program_devices.h"

#include "devices/dmx_output.h"
#include "devices/lock_led_output.h"
#include "devices/lpt_output.h"
#include "devices/usb_output.h"

namespace glimmora {

std::vector<std::unique_ptr<OutputDevice>> ProgramDevices(const ControlStore& store, const DeviceLinks& links) {
  std::vector<std::unique_ptr<OutputDevice>> devices;
  // The devices keep references to the link and the store.
  if (links.usb != nullptr) devices.push_back(std::make_unique<UsbOutput>(*links.usb, store));
  if (links.port != nullptr) devices.push_back(std::make_unique<LptOutput>(*links.port, store));
  if (links.keyboard != nullptr) devices.push_back(std::make_unique<LockLedOutput>(*links.keyboard));
  if (links.dmx != nullptr) devices.push_back(std::make_unique<DmxOutput>(*links.dmx));
  return devices;
}

}  // namespace glimmora
