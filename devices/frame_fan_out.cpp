/*
 * Gives each output device a LatestFrameSender whose thread calls that device's Send. Send routes
 * a frame to each device either directly or through its sender. Flush waits on the senders.
 * SwitchOutputsOff first shuts the gate under pausedWrites_, then stops the senders and switches
 * the devices off.
 */
#include "devices/frame_fan_out.h"

#include <utility>

#include "core/process_state.h"
#include "devices/program_devices.h"

namespace glimmora {

namespace {

std::vector<OutputDevice*> Pointers(const std::vector<std::unique_ptr<OutputDevice>>& devices) {
  std::vector<OutputDevice*> pointers;
  for (const auto& device : devices) pointers.push_back(device.get());
  return pointers;
}

}  // namespace

FrameFanOut::FrameFanOut(const ProcessState& state, const ControlStore& store, const DeviceLinks& links)
    : FrameFanOut(state, ProgramDevices(store, links)) {}

// The pointers are taken before the vector moves into owned_; the devices themselves do not move,
// so the pointers stay valid.
FrameFanOut::FrameFanOut(const ProcessState& state, std::vector<std::unique_ptr<OutputDevice>> owned)
    : FrameFanOut(state, Pointers(owned)) {
  owned_ = std::move(owned);
}

FrameFanOut::FrameFanOut(const ProcessState& state, std::vector<OutputDevice*> devices)
    : state_(state), devices_(std::move(devices)) {
  for (OutputDevice* device : devices_) {
    senders_.push_back(std::make_unique<LatestFrameSender<OutputFrame>>(
        [device](const OutputFrame& frame) { device->Send(frame); }, MergeFrames));
  }
}

std::vector<pid_t> FrameFanOut::SenderThreadIds() const {
  std::vector<pid_t> ids;
  // One id per sender, in device order.
  for (const auto& sender : senders_) ids.push_back(sender->ThreadId());
  return ids;
}

// The senders end before the devices they send to.
FrameFanOut::~FrameFanOut() { senders_.clear(); }

bool FrameFanOut::Paused() const { return state_.OutputsPaused.load() != 0; }

void FrameFanOut::Send(const OutputFrame& frame) {
  std::lock_guard lock(pausedWrites_);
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

void FrameFanOut::Flush() {
  for (const auto& sender : senders_) sender->Flush();
}

// Only the senders of devices that take a part of `parts` are waited on, so a hung device outside
// them does not block this call.
void FrameFanOut::Flush(const OutputFrame& parts) {
  for (std::size_t i = 0; i < devices_.size(); ++i) {
    if (devices_[i]->Takes(parts)) senders_[i]->Flush();
  }
}

void FrameFanOut::SwitchOutputsOff() {
  {
    std::lock_guard lock(pausedWrites_);
    // Once switchedOff_ is set under the lock, any Send that starts afterwards returns before it
    // touches a device.
    if (switchedOff_) return;
    switchedOff_ = true;
  }
  // The frames posted before the pause go out first; waiting for them outside the lock keeps a
  // hung device from holding up the engine's other (dropped) frames meanwhile.
  for (const auto& sender : senders_) sender->Stop();
  // This runs after every sender has stopped, so no frame still queued can land after a device's
  // off values.
  for (OutputDevice* device : devices_) device->SwitchOff();
}

}  // namespace glimmora
