/*
 * Hands each engine frame to four devices built here: USB, parallel port, lock-key LEDs and DMX.
 * Each device has a latest-frame sender thread of its own, and a device whose sends never wait
 * gets the frame directly, inside the call. A frame is dropped while OutputsPaused is set or after
 * switch-off, and both are checked under pausedWrites_. At exit, SwitchOutputsOff stops every
 * sender, which lets the frames already posted go out, and then switches the devices off in list
 * order.
 */
#include "devices/device_outputs.h"

#include <utility>

#include "core/process_state.h"
#include "devices/output_devices.h"

namespace glimmora {

namespace {

// The order of this list is the order in which SwitchOutputsOff switches the devices off.
std::vector<std::unique_ptr<OutputDevice>> ProgramDevices(UsbLink& usb, PortLibrary& port, KeyboardLeds& keyboard,
                                                          DmxLibrary& dmx) {
  std::vector<std::unique_ptr<OutputDevice>> devices;
  devices.push_back(std::make_unique<UsbOutput>(usb));
  devices.push_back(std::make_unique<LptOutput>(port));
  devices.push_back(std::make_unique<LockLedOutput>(keyboard));
  devices.push_back(std::make_unique<DmxOutput>(dmx));
  return devices;
}

std::vector<OutputDevice*> Pointers(const std::vector<std::unique_ptr<OutputDevice>>& devices) {
  std::vector<OutputDevice*> pointers;
  for (const auto& device : devices) pointers.push_back(device.get());
  return pointers;
}

}  // namespace

DeviceOutputs::DeviceOutputs(const ProcessState& state, UsbLink& usb, PortLibrary& port, KeyboardLeds& keyboard,
                             DmxLibrary& dmx)
    : DeviceOutputs(state, ProgramDevices(usb, port, keyboard, dmx)) {}

// The pointers are taken before the vector moves into owned_. Moving a vector of unique_ptr leaves
// the devices where they are, so the pointers stay valid.
DeviceOutputs::DeviceOutputs(const ProcessState& state, std::vector<std::unique_ptr<OutputDevice>> owned)
    : DeviceOutputs(state, Pointers(owned)) {
  owned_ = std::move(owned);
}

DeviceOutputs::DeviceOutputs(const ProcessState& state, std::vector<OutputDevice*> devices)
    : state_(state), devices_(std::move(devices)) {
  for (OutputDevice* device : devices_) {
    // One sender per device, at the same index as in devices_, so Send and Flush can pair
    // devices_[i] with senders_[i].
    senders_.push_back(std::make_unique<LatestFrameSender<OutputFrame>>(
        [device](const OutputFrame& frame) { device->Send(frame); }, MergeFrames));
  }
}

// The senders end before the devices they send to.
DeviceOutputs::~DeviceOutputs() { senders_.clear(); }

bool DeviceOutputs::Paused() const { return state_.OutputsPaused.load() != 0; }

void DeviceOutputs::Send(const OutputFrame& frame) {
  std::lock_guard lock(pausedWrites_);
  // The lock stays held across the direct sends, so the first step of SwitchOutputsOff waits for a
  // send already under way.
  if (Paused() || switchedOff_) return;
  for (std::size_t i = 0; i < devices_.size(); ++i) {
    if (!devices_[i]->Takes(frame)) continue;
    if (devices_[i]->NeverWaits()) {
      devices_[i]->Send(frame);
    } else {
      senders_[i]->Post(frame);
    }
  }
}

void DeviceOutputs::Flush() {
  for (const auto& sender : senders_) sender->Flush();
}

void DeviceOutputs::Flush(const OutputFrame& parts) {
  for (std::size_t i = 0; i < devices_.size(); ++i) {
    if (devices_[i]->Takes(parts)) senders_[i]->Flush();
  }
}

void DeviceOutputs::SwitchOutputsOff() {
  {
    std::lock_guard lock(pausedWrites_);
    // A second call returns at once, so the senders are stopped and the devices switched off only
    // once.
    if (switchedOff_) return;
    switchedOff_ = true;
  }
  // The frames posted before the pause go out first; waiting for them outside the lock keeps a
  // hung device from holding up the engine's other (dropped) frames meanwhile.
  for (const auto& sender : senders_) sender->Stop();
  for (OutputDevice* device : devices_) device->SwitchOff();
}

}  // namespace glimmora
